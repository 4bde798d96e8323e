// The floors of game/ (docs/architecture.md draws them): each folder includes
// only folders on its own floor or below, and two folders of one floor never
// include each other. A lower room reports events (services/ScreenEvents.h)
// rather than calling a screen. The table is the rule; a new folder gets a floor here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// floor 1 is the ground; "" is game/'s own files (Types.h).
const std::map<std::string, int> kFloors = {
    {"", 1},         {"services", 1},                                                  //
    {"content", 2},  {"characters", 2}, {"widgets", 2}, {"scenery", 2},                //
    {"stage", 3},                                                                      //
    {"takes", 4},                                                                      //
    {"ads", 5},                                                                        //
    {"ui", 6},                                                                         //
    {"layout", 7},                                                                     //
};

struct Include {
    std::string file;  // as from the repository's root
    int line;
    std::string from, to;  // the two folders
};

// The folder of a path below game/ ("stage" for game/stage/BeatItem.h, "" for game/Types.h).
std::string FolderOf(const std::string& belowGame) {
    const auto slash = belowGame.find('/');
    return slash == std::string::npos ? "" : belowGame.substr(0, slash);
}

std::vector<Include> IncludesAcrossFolders(const std::filesystem::path& root) {
    std::vector<Include> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "game")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string file = entry.path().lexically_relative(root).generic_string();
        const std::string from = FolderOf(file.substr(std::string("game/").size()));
        std::ifstream in(entry.path());
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            const std::string prefix = "#include \"game/";
            if (text.rfind(prefix, 0) != 0) continue;
            const auto end = text.find('"', prefix.size());
            if (end == std::string::npos) continue;
            const std::string to = FolderOf(text.substr(prefix.size(), end - prefix.size()));
            if (to != from) found.push_back({file, line, from, to});
        }
    }
    return found;
}

std::string Shown(const std::string& folder) { return folder.empty() ? "game/" : "game/" + folder + "/"; }

TEST(FloorsTest, EveryFolderOfGameIncludesOnlyItsOwnFloorOrBelow) {
    const std::filesystem::path root = QUIV_SOURCE_DIR;
    for (const auto& entry : std::filesystem::directory_iterator(root / "game"))
        if (entry.is_directory())
            EXPECT_TRUE(kFloors.count(entry.path().filename().string()))
                << Shown(entry.path().filename().string()) << " has no floor: give it one in this test's table";

    const std::vector<Include> includes = IncludesAcrossFolders(root);
    ASSERT_FALSE(includes.empty()) << "no include read below " << (root / "game");
    std::set<std::pair<std::string, std::string>> sameFloor;
    for (const Include& i : includes) {
        if (!kFloors.count(i.from) || !kFloors.count(i.to)) continue;  // named above
        const int from = kFloors.at(i.from), to = kFloors.at(i.to);
        EXPECT_LE(to, from) << i.file << ":" << i.line << " includes " << Shown(i.to) << " (floor " << to
                            << ") from floor " << from << ": a lower room reports an event instead";
        if (to == from) sameFloor.insert({i.from, i.to});
    }
    for (const auto& [a, b] : sameFloor)
        EXPECT_FALSE(a < b && sameFloor.count({b, a})) << Shown(a) << " and " << Shown(b) << " include each other";
}

}  // namespace
