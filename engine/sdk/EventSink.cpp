#include "engine/sdk/EventSink.h"

#include <fcntl.h>     // open with O_NOFOLLOW | O_NONBLOCK: never through a link, never waiting on a FIFO
#include <sys/stat.h>  // fstat: a regular file, and its size
#include <unistd.h>    // write, close

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/sdk/StandInHost.h"

namespace engine::sdk {

void EventSink::SetPath(std::optional<std::string> p) {
    std::lock_guard lock(mutex);
    path = std::move(p);
    reported = false;
    count = 0;
}

void EventSink::Append(const std::string& event, const nlohmann::ordered_json& params) {
    nlohmann::ordered_json line;
    line["t"] = Now();
    line["event"] = event;
    line["params"] = params.is_null() ? nlohmann::ordered_json::object() : params;
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mutex);
    ++count;
    if (!path) return;
    const std::string failed = Write(text + '\n');
    if (!failed.empty() && !reported) {
        reported = true;
        Log::Error(*path + ": cannot be written (" + failed + "); events are not kept");
    }
}

std::string EventSink::Write(const std::string& line) const {
    // The file belongs in the data folder: a link there could point anywhere, and a FIFO would
    // block the writer (the game's main thread, or an SDK worker) until someone read it.
    const int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return errno == ELOOP ? "it is a link" : errno == ENXIO ? "it is not a regular file" : std::strerror(errno);
    struct stat info {};
    std::string problem;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) problem = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
    else if (uintmax_t(info.st_size) + line.size() > kMaxBytes) problem = "it has reached " + std::to_string(kMaxBytes >> 20) + " MB";
    for (size_t done = 0; problem.empty() && done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) problem = std::strerror(errno);
        else done += size_t(n);
    }
    ::close(fd);
    return problem;
}

long long EventSink::Count() const {
    std::lock_guard lock(mutex);
    return count;
}

}  // namespace engine::sdk
