// The recipes in content/music: each theme reads cleanly, covers every part of
// a mix, and the build has rendered it (the music target runs before the
// tests); so are the interface's one-shot sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/MixCheck.h"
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

size_t Themes() {
    size_t themes = 0;
    for (const fs::path& file : Recipes()) {
        kit::QuietLog quiet;
        const auto recipe = synth::LoadRecipe(file.string());
        themes += recipe && !recipe->oneShot && !recipe->mixdown;
    }
    return themes;
}

TEST(MusicContentTest, EveryThemeReadsWithoutAWordAndCoversAWholeMix) {
    const auto files = Recipes();
    EXPECT_GE(Themes(), 3u);
    // How many loops of each role a theme offers: enough to choose from, few enough for one grid.
    const std::map<synth::Role, std::pair<int, int>> wanted = {
        {synth::Role::Drums, {3, 4}}, {synth::Role::Bass, {2, 3}}, {synth::Role::Chords, {2, 4}},
        {synth::Role::Melody, {3, 4}}, {synth::Role::Voice, {2, 3}}, {synth::Role::Fx, {2, 3}},
    };
    for (const fs::path& file : files) {
        kit::QuietLog quiet;
        const auto theme = synth::LoadRecipe(file.string());
        ASSERT_TRUE(theme) << file;
        EXPECT_TRUE(quiet.capture.Lines().empty()) << file << ": " << quiet.capture.Lines().front().text;
        if (theme->oneShot || theme->mixdown) continue;
        EXPECT_GE(theme->loops.size(), 18u) << file;
        EXPECT_LE(theme->loops.size(), 20u) << file;
        std::map<synth::Role, int> roles;
        for (const synth::LoopRecipe& l : theme->loops) ++roles[synth::RoleOf(l.kind)];
        for (const auto& [role, range] : wanted) {
            EXPECT_GE(roles[role], range.first) << file << " " << synth::RoleName(role);
            EXPECT_LE(roles[role], range.second) << file << " " << synth::RoleName(role);
        }
        // The main melodic loops have three verses, so a theme does not repeat every cycle or two.
        EXPECT_EQ(theme->VerseCount(), 3u) << file;
        int threeVerses = 0;
        for (const synth::LoopRecipe& l : theme->loops)
            threeVerses += synth::RoleOf(l.kind) == synth::Role::Melody && l.verses.size() == 3;
        EXPECT_GE(threeVerses, 2) << file;
    }
    // Each theme in a key of its own, so that two themes never share their seven notes.
    std::map<std::string, std::string> notesOf;
    for (const fs::path& file : files) {
        kit::QuietLog quiet;
        const auto theme = synth::LoadRecipe(file.string());
        if (!theme || theme->oneShot) continue;  // the home music (a mixdown) takes part: a key of no theme's
        std::string notes(12, '.');
        for (int pc = 0; pc < 12; ++pc)
            if (synth::InScale(pc, theme->key)) notes[size_t(pc)] = 'x';
        for (const auto& [other, its] : notesOf) EXPECT_NE(notes, its) << file << " and " << other;
        notesOf[file.filename().string()] = notes;
    }
}

TEST(MusicContentTest, TheBuildRenderedEveryLoopAtItsThemesLength) {
    const fs::path music = fs::path(QUIV_GENERATED_DIR) / "music";
    const auto index = nlohmann::json::parse(kit::ReadFile((music / "index.json").string()), nullptr, false);
    ASSERT_TRUE(index.is_object()) << music / "index.json";
    EXPECT_EQ(index["themes"].size(), Themes());
    for (const auto& theme : index["themes"]) {
        const int64_t frames = theme["frames"];
        for (const auto& loop : theme["loops"]) {
            for (const auto& file : loop["files"]) {
                int rate = 0;
                const auto audio = synth::ReadWav((music / file.get<std::string>()).string(), &rate);
                ASSERT_TRUE(audio) << file;
                EXPECT_EQ(int64_t(audio->Frames()), frames) << file;
                EXPECT_EQ(rate, 48000) << file;
                EXPECT_LT(audio->Peak(), 0.5f) << file;  // -6 dBFS at most, so that stacks of them fit
            }
        }
    }
}

// The home screen's music: one track of every loop of its recipe, each verse in its cycle, that
// repeats without a seam, with room left under the interface sounds.
TEST(MusicContentTest, TheBuildRenderedTheHomeMusicAsOneSeamlessTrack) {
    const fs::path music = fs::path(QUIV_GENERATED_DIR) / "music";
    const auto index = nlohmann::json::parse(kit::ReadFile((music / "index.json").string()), nullptr, false);
    ASSERT_TRUE(index.is_object());
    ASSERT_EQ(index["mixdowns"].size(), 1u);
    const auto& home = index["mixdowns"][0];
    EXPECT_EQ(home["file"], "home/home.wav");
    int rate = 0;
    const auto audio = synth::ReadWav((music / home["file"].get<std::string>()).string(), &rate);
    ASSERT_TRUE(audio);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(int64_t(audio->Frames()), home["frames"].get<int64_t>());
    EXPECT_GE(double(audio->Frames()) / rate, 15.0) << "long enough not to tire on the home screen";
    EXPECT_NEAR(synth::ToDb(audio->Peak()), -9.0, 0.5);
    // The step from its last sample to its first is no larger than the track's own largest.
    const size_t n = audio->Frames();
    double own = 0;
    for (size_t i = 1; i < n; ++i)
        own = std::max({own, double(std::abs(audio->left[i] - audio->left[i - 1])), double(std::abs(audio->right[i] - audio->right[i - 1]))});
    const double wrap = std::max(std::abs(audio->left[0] - audio->left[n - 1]), std::abs(audio->right[0] - audio->right[n - 1]));
    EXPECT_LE(wrap, own + 2.0 / 32768);
    EXPECT_GT(std::abs(audio->left[0]) + std::abs(audio->right[0]), 0.0f) << "the last cycle's tails ring into its start";
}

TEST(MusicContentTest, TheBuildRenderedTheInterfaceSounds) {
    struct Case {
        const char* file;
        double shortest, longest;  // seconds
    };
    // A click short enough to feel instant; a jingle that celebrates without holding the player up.
    for (const Case c : {Case{"ui/click.wav", 0.04, 0.08}, Case{"ui/win.wav", 1.5, 2.5}}) {
        int rate = 0;
        const auto audio = synth::ReadWav((fs::path(QUIV_GENERATED_DIR) / "music" / c.file).string(), &rate);
        ASSERT_TRUE(audio) << c.file;
        EXPECT_EQ(rate, 48000) << c.file;
        const double seconds = double(audio->Frames()) / rate;
        EXPECT_GE(seconds, c.shortest) << c.file;
        EXPECT_LE(seconds, c.longest) << c.file;
        const double peak = audio->Peak();
        EXPECT_LT(synth::ToDb(peak), -1.0) << c.file;
        EXPECT_GT(synth::ToDb(peak), -20.0) << c.file << ": too quiet to be heard over the music";
        // Near silence at both ends (no click in, no pop out), and no offset that would thump the speaker.
        const size_t ms = size_t(rate / 1000), n = audio->Frames();
        double sum = 0;
        float last = 0;
        for (size_t i = 0; i < n; ++i) {
            sum += audio->left[i] + audio->right[i];
            if (i >= n - ms) last = std::max({last, std::abs(audio->left[i]), std::abs(audio->right[i])});
        }
        EXPECT_LT(std::abs(audio->left[0]) + std::abs(audio->right[0]), 1e-3f) << c.file;
        EXPECT_LT(last, 0.01 * peak) << c.file << ": the last millisecond is 40 dB down";
        EXPECT_LT(std::abs(sum / double(2 * n)), 1e-3 * peak) << c.file;
    }
}

}  // namespace
