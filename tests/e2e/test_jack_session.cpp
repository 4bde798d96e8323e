// The headless game on a real JACK server (--headless --audio jack): the automation protocol
// drives it in real time, its ports carry the stage's sound, and a server killed mid-game is a
// lost device it says and survives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/e2e/QuivProcess.h"
#include "tests/kit/JackServer.h"
#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace {

// Takes x, y, width, height and gives the middle as the drag command's text: {100, 200, 50, 80}
// becomes "125.000000 240.000000".
std::string Centre(const std::vector<float>& r) {
    return std::to_string(r[0] + r[2] / 2) + " " + std::to_string(r[1] + r[3] / 2);
}

}  // namespace

TEST(JackSessionTest, TheHeadlessGamePlaysThroughJackAndSurvivesTheServerDying) {
    kit::JackServer server;
    if (!server.Running()) GTEST_SKIP() << server.Why();
    kit::TempDir dir("jack-session");
    // Both write into the data folder, so they come before the game is started on it.
    e2e::QuietServices(dir / "data");
    e2e::SkipDailyBonus(dir / "data");
    kit::Child quiv(kit::Command("quiv", "--headless --audio jack --seed 1 --today 2026-12-23 --data-dir " +
                                             (dir / "data").string()),
                    {.env = {"JACK_DEFAULT_SERVER=" + server.Name(), "HOME=" + (dir / "home").string(),
                             "XDG_CONFIG_HOME=" + (dir / "config").string()},
                     .quietErrors = true});
    ASSERT_TRUE(quiv.Started());
    nlohmann::json audio = quiv.Ask("audio");
    ASSERT_EQ(audio["device"], "jack") << audio.dump();
    EXPECT_EQ(audio["bufferFrames"], 128);
    EXPECT_EQ(audio["latencyFrames"], 128 + 800 + 144);
    kit::JackRecorder recorder(server.Name(), 30.0);
    ASSERT_TRUE(recorder.Connect({"quiv:out_left", "quiv:out_right"}));

    // A failed assertion leaves only this lambda: the failure is recorded and the test goes on
    // with its next command.
    auto ok = [&](const std::string& command) { ASSERT_EQ(quiv.Ask(command)["ok"], true) << command; };
    ok("wait 7");
    ok("click Canvas/Home/Theme_0");
    // The stage loads in real time: a few seconds on a busy machine.
    nlohmann::json tree;
    std::vector<float> tile;
    // Polls up to 30 times and stops once the tile has a rectangle. The last tree is kept, so the
    // performer's place below comes from the same snapshot as the tile's.
    for (int i = 0; i < 30 && tile.empty(); ++i) {
        ok("wait 1");
        tree = quiv.Ask("tree");
        for (const auto& o : tree["objects"])
            if (o["path"] == "Canvas/Stage/Stage/BeatGrid/Row_1/BeatTemplate" && o["rect"].is_array() && tile.empty())
                tile = o["rect"].get<std::vector<float>>();
    }
    const auto performer = e2e::RectOf(tree, "Canvas/Stage/Stage/Themes/Theme_pop/Human_2");
    ASSERT_EQ(tile.size(), 4u);
    ASSERT_EQ(performer.size(), 4u);
    // The first frame not yet recorded when the drag is sent: 5000 + 240000 gives 245000.
    // Searching from there leaves out the home music heard earlier.
    const int64_t before = recorder.FirstFrame() + recorder.Frames();
    ok("drag " + Centre(tile) + " " + Centre(performer));
    ok("wait 3");
    EXPECT_GE(recorder.FirstAbove(1e-3f, before), before) << "the dropped loop is heard at the game's port";
    audio = quiv.Ask("audio");
    EXPECT_EQ(audio["lateStarts"], 0);

    server.Kill();
    ok("wait 1");
    audio = quiv.Ask("audio");
    EXPECT_EQ(audio["device"], "none") << audio.dump();
    // Read after the device is already gone, so growth from here on cannot come from the server.
    // 24000 frames are half a second at 48 kHz, a loose floor for a wait of one.
    const int64_t rendered = audio["framesRendered"];
    ok("wait 1");
    EXPECT_GT(quiv.Ask("audio")["framesRendered"].get<int64_t>(), rendered + 24000) << "the mix goes on without the server";
    EXPECT_EQ(quiv.Ask("tree")["ok"], true);
    ok("quit");
    // The log is read only once the process has ended, when nothing more is being written to it.
    EXPECT_EQ(quiv.WaitExit(), 0);
    EXPECT_NE(kit::ReadFile(dir / "data" / "quiv.log").find("JACK server"), std::string::npos);
}
