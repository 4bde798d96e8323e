/*
 * Replaces a named file below the data folder in one step. WriteDataFile splits the name into
 * parts, walks down folder by folder on open descriptors, checks the target, then writes a
 * temporary file and renames it into place. SetDataFolder must have supplied a folder before the
 * first write. Each failure goes through one helper that logs the reason and returns false.
 */
#include "engine/core/DataFile.h"

#include <fcntl.h>     // openat with O_NOFOLLOW: folders on the way are never followed through a link
#include <sys/stat.h>  // fstatat: what the target is
#include <unistd.h>    // write, fsync, close

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::optional<std::string>& Folder() {
    static std::optional<std::string> folder;
    return folder;
}

// Owns one file descriptor and closes it on the way out, so the early returns in WriteDataFile
// leak nothing. A negative value means it owns none.
class Fd {
public:
    explicit Fd(int fd = -1) : fd(fd) {}
    ~Fd() { if (fd >= 0) ::close(fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            // The descriptor held so far is closed before the new one is taken over; the source is
            // left empty so that it is not closed twice.
            if (fd >= 0) ::close(fd);
            fd = o.fd;
            o.fd = -1;
        }
        return *this;
    }
    int Get() const { return fd; }
    bool Ok() const { return fd >= 0; }

private:
    int fd;
};

// The parts of a relative name, or the reason it is refused.
std::optional<std::string> Split(std::string_view name, std::vector<std::string>& parts) {
    if (name.empty()) return "the name is empty";
    if (name.find('\0') != std::string_view::npos) return "the name holds a NUL byte";
    if (name.front() == '/') return "the name is an absolute path";
    size_t start = 0;
    // The bound includes the end of the name so that a trailing slash is caught: "a/" yields "a",
    // then start is 2, equal to the size, and the empty part is refused.
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty()) return "the name has an empty part";
        if (part == "." || part == "..") return "the name has a \"" + std::string(part) + "\" part";
        parts.emplace_back(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return std::nullopt;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal that interrupts the write before any byte went out is no failure; the same
        // range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // write may take fewer bytes than asked, so the next round goes on from where it stopped.
        done += size_t(n);
    }
    return true;
}

}  // namespace

void SetDataFolder(std::optional<std::string> dir) { Folder() = std::move(dir); }
const std::optional<std::string>& DataFolder() { return Folder(); }

bool WriteDataFile(std::string_view name, std::span<const uint8_t> bytes) {
    const std::string shown = "data file \"" + std::string(name) + "\"";
    auto refuse = [&](const std::string& why) {
        Log::Error(shown + " not written: " + why);
        return false;
    };
    if (!Folder()) return refuse("there is no data folder");
    std::vector<std::string> parts;
    if (auto why = Split(name, parts)) return refuse(*why);

    Fd dir(::open(Folder()->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Ok()) return refuse("cannot open the data folder " + *Folder() + ": " + std::strerror(errno));
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        // Opening relative to the parent's descriptor ties each step to the folder already
        // checked, even if the path above it is renamed meanwhile.
        Fd next(::openat(dir.Get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.Ok()) {
            // Saved before fstatat, which may change errno and is called just to tell a link from
            // other failures.
            const int err = errno;
            struct stat st{};
            if (::fstatat(dir.Get(), parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                return refuse("\"" + parts[i] + "\" is a link");
            return refuse("folder \"" + parts[i] + "\": " + std::strerror(err));
        }
        dir = std::move(next);
    }
    // Split refuses an empty name, so there is at least one part here.
    const std::string& leaf = parts.back();
    struct stat st{};
    if (::fstatat(dir.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) return refuse("it is a link");
        if (!S_ISREG(st.st_mode)) return refuse("it exists and is not a plain file");
    }

    // The temporary file sits in the target's own folder because a rename replaces a file
    // atomically only within one file system. The process id keeps two processes from sharing it.
    const std::string temp = "." + leaf + ".tmp-" + std::to_string(::getpid());
    Fd out(::openat(dir.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.Ok()) return refuse(std::string("cannot create it: ") + std::strerror(errno));
    // The contents must be on disk before the rename; otherwise a crash could leave the new name
    // on an incomplete file.
    if (!WriteAll(out.Get(), bytes) || ::fsync(out.Get()) != 0) {
        const int err = errno;
        ::unlinkat(dir.Get(), temp.c_str(), 0);
        return refuse(std::string("cannot write it: ") + std::strerror(err));
    }
    // Assigning an empty Fd closes the file before it is renamed.
    out = Fd();
    if (::renameat(dir.Get(), temp.c_str(), dir.Get(), leaf.c_str()) != 0) {
        const int err = errno;
        ::unlinkat(dir.Get(), temp.c_str(), 0);
        return refuse(std::string("cannot put it in place: ") + std::strerror(err));
    }
    ::fsync(dir.Get());
    return true;
}

}  // namespace engine
