/*
 * Reads, replaces, renames and clears up whole files through direct POSIX calls, handing failures
 * back as text or codes. A write fills a temporary file in the target's own folder, so the final
 * rename stays within one file system, and then syncs that folder so the new name lasts. The pid
 * placed in the temporary's name is what the later clean-up parses to decide whether its writer is
 * still running. Moving aside relies on a rename that refuses taken names, and tries numbered
 * names until one is free.
 */
#include "engine/core/AtomicFile.h"

#include <dirent.h>    // listing the folder for temporaries of dead writers
#include <fcntl.h>     // open, O_DIRECTORY
#include <signal.h>    // kill(pid, 0): is the process that left a temporary still alive
#include <stdio.h>     // renameat2 with RENAME_NOREPLACE
#include <sys/stat.h>  // stat, fstat, fchmod
#include <unistd.h>    // read, write, fsync, close, unlink, link

#include <cerrno>
#include <charconv>
#include <cstring>

namespace engine::AtomicFile {
namespace {

std::string SystemError(int error) { return std::strerror(error); }

// "prefs.json" gives ".", "/prefs.json" gives "/" and "/a/b" gives "/a"; the result is never
// empty, so it can always be passed to open or opendir.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Renames without ever replacing an existing file; errno-style code on failure.
bool RenameNoReplace(const std::string& from, const std::string& to, int& error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = errno;
    // Other errors go straight back; MoveAside depends on seeing EEXIST unchanged to try its next
    // name.
    if (error != EINVAL && error != ENOSYS) return false;
    // The file system cannot rename exclusively: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

}  // namespace

std::optional<std::string> Read(const std::string& path, std::string& problem, size_t maxBytes, bool followLink) {
    // Non-blocking: a FIFO or device in the file's place must not hang the open; fstat refuses it next.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // Kept before lstat runs, since that call may overwrite errno.
        const int error = errno;
        struct stat link {};
        // ELOOP can also come from a loop of links higher up the path, so lstat confirms that the
        // last component itself is a link.
        if (!followLink && error == ELOOP && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            problem = "it is a link";
        else
            problem = "cannot open it: " + SystemError(error);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    if (uintmax_t(info.st_size) > uintmax_t(maxBytes)) {
        problem = "it is larger than " + (maxBytes >= (1u << 20) ? std::to_string(maxBytes >> 20) + " MB" : std::to_string(maxBytes >> 10) + " KB");
        ::close(fd);
        return std::nullopt;
    }
    std::string text(size_t(info.st_size), '\0');  // no more than the size seen, however the file grows
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = "cannot read it: " + SystemError(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;  // shrunk while reading: what is there
        done += size_t(n);
    }
    ::close(fd);
    // Cuts off the zero bytes left at the end when the file shrank during the read.
    text.resize(done);
    return text;
}

bool SyncFolder(const std::string& dir, std::string& error) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open folder " + dir + ": " + SystemError(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) error = "cannot sync folder " + dir + ": " + SystemError(errno);
    ::close(fd);
    return ok;
}

WriteResult Write(const std::string& path, std::string_view data, WriteOptions options) {
    WriteResult result;
    const std::string dir = FolderOf(path);
    // mkostemp overwrites the six X's in place, so they must stay last, and temp then holds the
    // real name.
    std::string temp = path + std::string(kTempInfix) + std::to_string(::getpid()) + "-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        result.code = errno;
        result.error = "cannot create a temporary file in " + dir + ": " + SystemError(result.code);
        return result;
    }
    // Takes errno before close and unlink can change it, so it has to be called right after the
    // call that failed.
    auto fail = [&](const std::string& what) {
        result.code = errno;
        result.error = what + ": " + SystemError(result.code);
        ::close(fd);
        ::unlink(temp.c_str());
        return result;
    };
    // mkostemp creates the file with mode 0600, which stays unless the old bits are copied; 07777
    // drops the file type from st_mode.
    if (options.keepMode) {
        struct stat old {};
        if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    }
    // write may accept only part of the data, so the loop carries on from the first unwritten
    // byte.
    for (size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + temp);
        }
        done += size_t(n);
    }
    // Must come before the rename, or after a power cut the new name could point at data that
    // never reached the disk.
    if (options.sync && ::fsync(fd) != 0) return fail("cannot sync " + temp);
    // Does not go through fail, which would close the descriptor a second time; by then another
    // thread could have been given the same number.
    if (::close(fd) != 0) {
        result.code = errno;
        result.error = "cannot close " + temp + ": " + SystemError(result.code);
        ::unlink(temp.c_str());
        return result;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        result.code = errno;
        result.error = "cannot rename " + temp + " to " + path + ": " + SystemError(result.code);
        ::unlink(temp.c_str());
        return result;
    }
    // Set before the folder sync, so a caller can tell a failed sync (replaced but not ok) from a
    // target left untouched.
    result.replaced = true;
    result.ok = !options.sync || SyncFolder(dir, result.error);
    return result;
}

std::optional<std::string> MoveAside(const std::string& path, const std::string& base, std::string& reason) {
    std::string target = base;
    int error = 0;
    // n is the suffix of the next candidate: the first pass tries base itself, the second "-2",
    // and the last (n = 999) "-998".
    for (int n = 2; n < 1000; ++n) {
        if (RenameNoReplace(path, target, error)) {
            std::string syncError;
            SyncFolder(FolderOf(path), syncError);  // moved either way; the sync only makes it last
            return target;
        }
        if (error != EEXIST) break;
        target = base + "-" + std::to_string(n);
    }
    reason = SystemError(error);
    return std::nullopt;
}

void RemoveDeadTemporaries(const std::string& path) {
    const std::string dir = FolderOf(path);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const size_t slash = path.rfind('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + std::string(kTempInfix);
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = name.substr(prefix.size());
        long pid = 0;
        // Parsing stops at the first non-digit: "4711-Ab12Cd" gives pid 4711.
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        // Zero and negative pids would make kill address process groups, and a temporary with our
        // own pid may belong to a write still running in another thread.
        if (ec != std::errc() || end == rest.data() || pid <= 0 || pid == long(::getpid())) continue;
        // Signal 0 only tests for existence. EPERM means the process lives under another user, so
        // ESRCH alone permits removal; a pid since reused keeps its file.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlink((dir + "/" + std::string(name)).c_str());
    }
    ::closedir(d);
}

}  // namespace engine::AtomicFile
