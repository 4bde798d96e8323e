// A full disk for this process, without a file system of its own: while a FullDisk
// lives, no file grows past `room` bytes (writes there fail with EFBIG, as they fail
// with ENOSPC on a full disk; SIGXFSZ is ignored, so nothing is killed). Free()
// is space coming back. Devices, pipes and terminals are not limited.
//
//   kit::FullDisk full;   // saves fail from here
//   ...
//   full.Free();          // and go through again
#pragma once
#include <signal.h>
#include <sys/resource.h>

namespace kit {

class FullDisk {
public:
    explicit FullDisk(long long room = 0) {
        ::getrlimit(RLIMIT_FSIZE, &before);
        previous = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before;
        limit.rlim_cur = rlim_t(room);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() { Free(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void Free() {
        if (freed) return;
        freed = true;
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, previous);
    }

private:
    rlimit before{};
    sighandler_t previous = SIG_DFL;
    bool freed = false;
};

}  // namespace kit
