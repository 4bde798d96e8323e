// What the fuzz targets share: a quiet log and a private scratch folder for
// the readers that take a file rather than a text.
//
// A target is one LLVMFuzzerTestOneInput; it fails by crashing (an assertion
// of its own, or a sanitizer report), so every check here aborts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "engine/core/Log.h"

namespace fuzz {

// Aborts with the message: libFuzzer keeps the input that did it.
#define QUIV_FUZZ_CHECK(cond, what)                                             \
    do {                                                                        \
        if (!(cond)) {                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #cond);  \
            std::abort();                                                       \
        }                                                                       \
    } while (0)

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Once per process: the log keeps its bounded history but writes nothing to the terminal.
inline void Quiet() {
    static const bool once = [] {
        engine::Log::SetEcho(false);
        return true;
    }();
    (void)once;
}

// A folder of this process's own, removed at exit; in memory when /dev/shm is there.
inline const std::string& Scratch() {
    static const std::string dir = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        std::string pattern = std::string(base) + "/quiv-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        static std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern;
    }();
    return dir;
}

// Empties `dir` (made if missing) for the next input.
inline void Clear(const std::string& dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir);
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) std::abort();
}

}  // namespace fuzz
