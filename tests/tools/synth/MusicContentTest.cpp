// The themes in content/music: each reads cleanly, covers every part of a mix,
// and the build has rendered it (the music target runs before the tests).
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/Recipe.h"
#include "tools/synth/WavFile.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Recipes() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(QUIV_SOURCE_DIR) / "content" / "music")) {
        if (e.path().extension() == ".json") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(MusicContentTest, EveryThemeReadsWithoutAWordAndCoversAWholeMix) {
    const auto files = Recipes();
    EXPECT_GE(files.size(), 3u);
    // How many loops of each role a theme offers: enough to choose from, few enough for one grid.
    const std::map<synth::Role, std::pair<int, int>> wanted = {
        {synth::Role::Drums, {2, 4}}, {synth::Role::Bass, {2, 3}}, {synth::Role::Chords, {2, 3}},
        {synth::Role::Melody, {2, 4}}, {synth::Role::Voice, {2, 3}},
    };
    for (const fs::path& file : files) {
        synthtest::QuietLog quiet;
        const auto theme = synth::LoadRecipe(file.string());
        ASSERT_TRUE(theme) << file;
        EXPECT_TRUE(quiet.capture.Lines().empty()) << file << ": " << quiet.capture.Lines().front().text;
        EXPECT_GE(theme->loops.size(), 10u) << file;
        EXPECT_LE(theme->loops.size(), 20u) << file;
        std::map<synth::Role, int> roles;
        for (const synth::LoopRecipe& l : theme->loops) ++roles[synth::RoleOf(l.kind)];
        for (const auto& [role, range] : wanted) {
            EXPECT_GE(roles[role], range.first) << file << " " << synth::RoleName(role);
            EXPECT_LE(roles[role], range.second) << file << " " << synth::RoleName(role);
        }
        EXPECT_EQ(theme->VerseCount(), 2u) << file << ": some loop should have a second verse";
    }
}

TEST(MusicContentTest, TheBuildRenderedEveryLoopAtItsThemesLength) {
    const fs::path music = fs::path(QUIV_BINARY_DIR) / "generated" / "music";
    const auto index = nlohmann::json::parse(synthtest::ReadBytes((music / "index.json").string()), nullptr, false);
    ASSERT_TRUE(index.is_object()) << music / "index.json";
    EXPECT_EQ(index["themes"].size(), Recipes().size());
    for (const auto& theme : index["themes"]) {
        const int64_t frames = theme["frames"];
        for (const auto& loop : theme["loops"]) {
            for (const auto& file : loop["files"]) {
                int rate = 0;
                const auto audio = synth::ReadWav((music / file.get<std::string>()).string(), &rate);
                ASSERT_TRUE(audio) << file;
                EXPECT_EQ(int64_t(audio->Frames()), frames) << file;
                EXPECT_EQ(rate, 48000) << file;
                EXPECT_LT(audio->Peak(), 0.3f) << file;  // about -12 dBFS at most, so that stacks of them fit
            }
        }
    }
}

}  // namespace
