/*
 * Reads and writes whole files as bytes, and gives a TempDir its folder. MakeFolder runs in the
 * constructor's initializer list, so the const path is set once and names a folder that already
 * exists. The destructor removes that same path with its contents.
 */
#include "tests/kit/TempDir.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kit {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& file, std::string_view bytes) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

namespace {
fs::path MakeFolder(std::string_view label) {
    std::string pattern = (fs::temp_directory_path() /
                           ("quiv-" + std::string(label) + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp overwrites the XXXXXX in the string's own buffer, so pattern must be writable and
    // holds the folder's real name on return.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    return pattern;
}
}  // namespace

TempDir::TempDir(std::string_view label) : path(MakeFolder(label)) {}

TempDir::~TempDir() {
    std::error_code ec;  // a test may have left it unreadable; what is left is the system's to clean
    fs::remove_all(path, ec);
}

}  // namespace kit
