// The README's "How to play", held to what the game does: its steps are numbered in order, and its
// account of the daily bonus is the one the real binary gives over calendar days on one data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/e2e/QuivProcess.h"

namespace {
namespace fs = std::filesystem;

std::string HowToPlay() {
    const std::string readme = kit::ReadFile(fs::path(QUIV_SOURCE_DIR) / "README.md");
    const size_t start = readme.find("## How to play\n");
    if (start == std::string::npos) return {};
    return readme.substr(start, readme.find("\n## ", start + 1) - start);
}

TEST(ReadmeHowToPlayTest, TheStepsAreNumberedInOrder) {
    std::istringstream section(HowToPlay());
    int expected = 1;
    for (std::string line; std::getline(section, line);) {
        const size_t dot = line.find(". ");
        if (dot == std::string::npos || dot == 0 || line.find_first_not_of("0123456789") != dot) continue;
        EXPECT_EQ(std::stoi(line.substr(0, dot)), expected) << line;
        ++expected;
    }
    EXPECT_GT(expected, 5) << "the README lost its steps";
}

// What the README says of the daily bonus, launch by launch: day 0 on the very first launch, nothing
// on the second calendar day played, the next bonus on the third, on its first launch only, and a
// skipped day not counted.
TEST(ReadmeHowToPlayTest, TheDailyBonusComesOnTheDaysTheReadmeNames) {
    std::string text = HowToPlay();  // its list items in one line each: a claim may break across lines
    for (size_t at; (at = text.find("\n   ")) != std::string::npos;) text.replace(at, 4, " ");
    for (const char* claim : {"the very first launch offers the daily bonus of day 0", "the second such day offers nothing",
                              "the third offers", "on the first launch of that day only", "days you skip are not"})
        EXPECT_NE(text.find(claim), std::string::npos) << "README: " << claim;

    kit::TempDir dir{"e2e"};
    struct Launch { const char* today; bool offered; int day; } launches[] = {
        {"2026-12-20", true, 0},  {"2026-12-20", false, 0}, {"2026-12-21", false, 0},
        {"2026-12-22", true, 1},  {"2026-12-22", false, 0}, {"2026-12-25", true, 2},  // the 23rd and 24th skipped
    };
    for (const auto& l : launches) {
        const auto run = e2e::RunQuiv(dir.path,
                                      "wait 6.6\ninspect UIDailyBonus\n"
                                      "click Canvas/DailyBonus/Box/Claim\nwait 4\nclick Canvas/DailyBonus/Box/Skip\nquit\n",
                                      std::string("--headless --today ") + l.today);
        ASSERT_GE(run.answers.size(), 2u) << l.today << ": " << run.raw;
        const auto& panel = run.answers[1]["components"][0]["fields"];
        EXPECT_EQ(panel["canvasAlpha"] == 1, l.offered) << l.today << ": " << panel.dump();
        if (l.offered) EXPECT_EQ(panel["currentDay"], l.day) << l.today;
    }
}

}  // namespace
