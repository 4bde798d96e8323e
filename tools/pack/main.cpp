// quiv-pack-music SRC DST: the rendered music of SRC as the installed game keeps it in DST:
// each 16-bit WAV as a FLAC copy of the same samples and loop marker (a quarter of the space;
// engine/audio/LoopMarker.h), every other file copied as it is. `cmake --install` runs it; the
// game finds a FLAC copy where its catalogue names the WAV (engine/core/Resources.h).
// Exit 0 when every file is in place; 1, naming the file, when one is not.
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/audio/LoopMarker.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quiv-pack-music SRC DST\n";
        return 2;
    }
    const fs::path from = argv[1], to = argv[2];
    std::error_code ec;
    if (!fs::is_directory(from, ec)) {
        std::cerr << "quiv-pack-music: " << from.string() << " is not a folder\n";
        return 1;
    }
    int copies = 0, files = 0;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const fs::path relative = fs::relative(it->path(), from);
        fs::path target = to / relative;
        fs::create_directories(target.parent_path(), ec);
        std::string why;
        if (relative.extension() == ".wav") {
            target.replace_extension(".flac");
            if (engine::WriteFlacCopy(it->path().string(), target.string(), why)) {
                ++copies;
                continue;
            }
            if (why.find("not a 16-bit WAV") == std::string::npos) {
                std::cerr << "quiv-pack-music: " << why << "\n";
                return 1;
            }
            target = to / relative;  // kept as it is
        }
        if (!fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec)) {
            std::cerr << "quiv-pack-music: " << target.string() << ": " << ec.message() << "\n";
            return 1;
        }
        ++files;
    }
    if (ec) {
        std::cerr << "quiv-pack-music: " << from.string() << ": " << ec.message() << "\n";
        return 1;
    }
    std::cout << "quiv-pack-music: " << copies << " loops as FLAC, " << files << " other files, into " << to.string()
              << "\n";
    return 0;
}
