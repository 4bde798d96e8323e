// The content-pack walkthrough of docs/content.md, followed in a copy: its folders, its copied
// art, two WAV loops of our own at 44.1 kHz and the catalogue the page shows, checked by
// quiv-author and then read by the game as its fourth theme.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/content/ContentPacks.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/e2e/QuivProcess.h"
#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;

// The JSON block the page marks as the pack's catalogue, without its list indentation.
std::string WalkthroughCatalogue() {
    const std::string page = kit::ReadFile(fs::path(QUIV_SOURCE_DIR) / "docs/content.md");
    const size_t marker = page.find("<!-- pack-walkthrough: catalogue.json -->");
    if (marker == std::string::npos) return {};
    const size_t open = page.find("```json\n", marker);
    const size_t close = page.find("```", open + 8);
    if (open == std::string::npos || close == std::string::npos) return {};
    std::istringstream block(page.substr(open + 8, close - open - 8));
    std::string text;
    for (std::string line; std::getline(block, line);) text += (line.rfind("   ", 0) == 0 ? line.substr(3) : line) + "\n";
    return text;
}

TEST(PackWalkthroughTest, ThePagesPackChecksCleanAndIsTheFourthTheme) {
    const std::string catalogue = WalkthroughCatalogue();
    ASSERT_FALSE(catalogue.empty()) << "docs/content.md lost its marked catalogue";
    kit::TempDir dir{"walkthrough"};
    const fs::path data = dir / "data";
    const fs::path pack = data / "packs/mybeats";
    // Step 1: the loops, our own (here two seconds of tones at 44.1 kHz).
    fs::create_directories(pack / "music");
    for (const char* loop : {"drums.wav", "keys.wav"}) {
        std::vector<float> samples(44100 * 2 * 2);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1f * float((i / 50) % 2);
        ASSERT_TRUE(audiotest::WriteSound((pack / "music" / loop).string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, samples));
    }
    // Step 2: the shipped art.
    const fs::path content = fs::path(QUIV_SOURCE_DIR) / "content";
    fs::copy(content / "sprites/pop", pack / "sprites", fs::copy_options::recursive);
    fs::copy(content / "sprites/performer", pack / "performer", fs::copy_options::recursive);
    fs::copy(content / "skeletons", pack / "skeletons", fs::copy_options::recursive);
    // Step 3: the page's catalogue.
    kit::WriteFile(pack / "catalogue.json", catalogue);

    // Step 4.
    const kit::Ran check = kit::Run(kit::Command("quiv-author", "check " + pack.string()));
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("pack mybeats: 1 themes, 2 beats; 0 problems"), std::string::npos) << check.out;

    // Step 5: the game's fourth theme, its beats in the pack's range.
    e2e::SkipDailyBonus(data);
    const e2e::QuivRun run = e2e::RunQuiv(dir, "catalogue\nquit\n", "--headless");
    ASSERT_EQ(run.answers.size(), 2u) << run.raw << run.err;
    const auto& themes = run.answers[0]["themes"];
    ASSERT_EQ(themes.size(), 4u) << run.err;
    EXPECT_EQ(themes[3]["title"], "My Beats");
    const int first = game::PackFirstBeatId("mybeats");
    EXPECT_EQ(themes[3]["beats"][0]["ID"], first);
    EXPECT_EQ(themes[3]["beats"][1]["ID"], first + 1);
    EXPECT_EQ(themes[3]["beats"][1]["verses"][0]["samples"], 96000) << "two seconds at 48 kHz";
    EXPECT_EQ(themes[0]["beats"][0]["ID"], 0) << "the built-in beats keep theirs";

    // A loop cut short (its first kilobyte, the header claiming two seconds), or one shorter than a beat
    // of the theme: check names it and fails, and the game leaves the pack out (the stage's cycle
    // became a few milliseconds and check said "0 problems").
    const std::string drums = kit::ReadFile(pack / "music/drums.wav");
    for (const auto& [loop, says] : {std::pair{drums.substr(0, 1024), "more than the file holds"},
                                     std::pair{std::string(), "shorter than a beat of the theme"}}) {
        SCOPED_TRACE(says);
        if (loop.empty()) {
            std::vector<float> blip(44100 / 10 * 2, 0.1f);  // a tenth of a second, at 100 bpm
            ASSERT_TRUE(audiotest::WriteSound((pack / "music/drums.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, blip));
        } else {
            kit::WriteFile(pack / "music/drums.wav", loop);
        }
        const kit::Ran broken = kit::Run(kit::Command("quiv-author", "check " + pack.string()));
        EXPECT_EQ(broken.exitCode, 1) << broken.out << broken.err;
        EXPECT_NE((broken.out + broken.err).find(says), std::string::npos) << broken.out << broken.err;
        EXPECT_NE(broken.out.find("the game leaves it out"), std::string::npos) << broken.out;
        const e2e::QuivRun without = e2e::RunQuiv(dir, "catalogue\nquit\n", "--headless");
        ASSERT_EQ(without.answers.size(), 2u) << without.raw << without.err;
        EXPECT_EQ(without.answers[0]["themes"].size(), 3u) << without.err;
    }
    kit::WriteFile(pack / "music/drums.wav", drums);
}

}  // namespace
