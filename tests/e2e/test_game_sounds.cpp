// The game picks up the synthesised interface sounds: the real binary, headless, past its splash.
#include <filesystem>

#include "tests/e2e/QuivProcess.h"

namespace {

TEST(GameSoundsTest, TheButtonsClickAndTheStageHasItsWinJingle) {
    const auto generated = std::filesystem::path(QUIV_BINARY_DIR) / "generated" / "music" / "ui";
    ASSERT_TRUE(std::filesystem::exists(generated / "click.wav") && std::filesystem::exists(generated / "win.wav"))
        << "the music target renders them before the tests";
    kit::TempDir dir{"e2e"};
    const auto run = e2e::RunQuiv(dir.path,
                                  "wait 6.5\n"                  // 0: past the splash, on the home screen
                                  "inspect SoundController\n"   // 1
                                  "inspect StageController\n"   // 2
                                  "quit\n",
                                  "--headless");
    ASSERT_GE(run.answers.size(), 3u) << run.raw;
    EXPECT_EQ(run.answers[1]["components"][0]["fields"]["SfxButton"], "click") << run.answers[1].dump();
    EXPECT_EQ(run.answers[2]["components"][0]["fields"]["sfxWin"], "win") << run.answers[2].dump();
}

}  // namespace
