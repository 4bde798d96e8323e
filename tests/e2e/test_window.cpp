// The game in a real window under a virtual X display: it opens, draws the Sandbox, and a real
// mouse press and release sent through the X server fires a button.
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game/takes/MixFile.h"
#include "tests/e2e/QuivProcess.h"
#include "tests/e2e/RewardedFlow.h"
#include "tests/e2e/VirtualDisplay.h"
#include "tests/kit/Until.h"

namespace {
using e2e::VirtualDisplay;
using e2e::XdoTool;

// The click's place comes from the game's own tree, the click itself goes through the X server,
// and the outcome is read back from a counter in the game. A failure therefore points at the path
// from X events to the button, not at how the button was found.
TEST(RealWindowTest, RealWindowDrawsTheSandboxAndARealClickFiresItsButton) {
    if (!kit::OnPath("Xvfb") || !kit::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    // Declared before the child process on purpose: locals are destroyed in reverse order, so quiv
    // goes first, while its display and its data folder still exist.
    VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    kit::TempDir dir{"window"};
    // The x11 driver is forced so that SDL opens its window on the display named here, whatever
    // session the tests run in. The dummy audio driver lets the game start without a sound card.
    kit::Child quiv(kit::Command("quiv", "--automation --start Sandbox --data-dir " + (dir / "data").string() + " --window 540x960"),
                    {.env = {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"}});
    ASSERT_TRUE(quiv.Started());
    const auto first = quiv.Ask("step 10");
    // Checked before the answer is indexed: looking up a key by name in a const json value that is
    // not an object throws, which would hide the plain message given here.
    ASSERT_TRUE(first.is_object()) << "no answer from quiv in the window";
    ASSERT_EQ(first["ok"], true);

    // Only the file's existence is checked, not its pixels.
    const std::string shot = dir.File("window.png");
    EXPECT_EQ(quiv.Ask("screenshot " + shot)["ok"], true);
    EXPECT_TRUE(std::filesystem::exists(shot));

    const auto tree = quiv.Ask("tree");
    // A rectangle is x, y, width, height. Any size other than 4 means that the tree gave no such
    // rectangle, so the size is asserted before the elements are used.
    const auto rect = e2e::RectOf(tree, "Sandbox/Press");
    ASSERT_EQ(rect.size(), 4u);
    // Window units are drawable pixels here (no scaling on a virtual display).
    const int x = int(rect[0] + rect[2] / 2), y = int(rect[1] + rect[3] / 2);
    // One xdotool chain: search waits until a window with exactly this title exists, %1 stands for
    // the window it found, and the coordinates count from that window's corner, so the window's
    // place on the screen does not matter.
    const std::string click = "search --sync --name ^Quiv$ mousemove --window %1 " + std::to_string(x) + " " +
                              std::to_string(y) + " mousedown 1 mouseup 1";
    ASSERT_TRUE(XdoTool(display.name, click)) << click;
    // The X server delivers the events to the window; a few real frames later the button has fired.
    int presses = 0;
    // Up to 30 rounds of 5 frames, 150 in all, ending at the first round that sees a press. The
    // count is read after the step, so each look shows frames that have already run.
    for (int i = 0; i < 30 && presses == 0; ++i) {
        quiv.Ask("step 5");
        const auto probe = quiv.Ask("inspect SandboxProbe");
        presses = probe["components"][0]["fields"]["Presses"].get<int>();
    }
    // Exactly one: 0 means that the click never arrived within those frames, and 2 would mean that
    // press and release each fired the button.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(quiv.Ask("quit")["ok"], true);
}

// On a screen smaller than the window asked for, the window opens scaled down to fit and placed
// on screen; a real Escape on the home screen asks to quit and a second takes the question back;
// F11 fills the (landscape) screen and lays the game out for it, and F11 again gives the window back.
TEST(RealWindowTest, AWindowTooLargeForASmallScreenFitsItAndRealKeysGoBackAndToggleFullscreen) {
    if (!kit::OnPath("Xvfb") || !kit::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    // The numbers below follow from this size: 1080 x 1920 shrunk to a height of 600 is a scale of
    // 0.3125, which gives a width of 337.5 and, when centred, a left edge near 231.
    VirtualDisplay display("800x600");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    kit::TempDir dir{"window"};
    e2e::QuietServices(dir / "data");
    e2e::SkipDailyBonus(dir / "data");
    kit::Child quiv(kit::Command("quiv", "--automation --for-testing --data-dir " + (dir / "data").string() + " --window 1080x1920"),
                    {.env = {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"}});
    ASSERT_TRUE(quiv.Started());
    auto window = quiv.Ask("window");
    ASSERT_EQ(window["ok"], true) << window.dump();
    const auto place = window["place"].get<std::vector<int>>();
    EXPECT_EQ(place[3], 600) << window.dump();
    // The width has to be a whole number, so the ratio is compared loosely: 337 / 600 is 0.5617
    // and 338 / 600 is 0.5633, both well within 0.01 of 0.5625.
    EXPECT_NEAR(double(place[2]) / place[3], 1080.0 / 1920.0, 0.01) << "the shape kept";
    EXPECT_TRUE(place[0] >= 0 && place[1] >= 0 && place[0] + place[2] <= 800 && place[1] + place[3] <= 600) << window.dump();
    EXPECT_NEAR(place[0] + place[2] / 2.0, 400, 2) << "centred";

    // The home screen counts as shown once its first theme button has a rectangle in the tree. The
    // tree is asked anew on each call, so this can be polled.
    auto home = [&] { return e2e::RectOf(quiv.Ask("tree"), "Canvas/Home/Theme_0").size() == 4; };
    ASSERT_TRUE(kit::StepUntil(home, [&] { quiv.Ask("wait 0.5"); }, 40)) << "no home screen";
    ASSERT_EQ(quiv.Ask("wait 1")["ok"], true);  // the cover's fade
    auto popUp = [&] { return quiv.Ask("inspect PopUp")["components"][0]["fields"]; };
    // Focus is taken, and waited for, before the key is sent. A failed ASSERT in here leaves only
    // the lambda: the failure is recorded, but the test body carries on to its next check.
    auto press = [&](const char* key) { ASSERT_TRUE(XdoTool(display.name, std::string("search --sync --name ^Quiv$ windowfocus --sync %1 key --window %1 ") + key)); };
    press("Escape");
    nlohmann::json fields;
    // The json starts out null, and a missing "open" equals neither true nor false, so the wait
    // can end only on an answer from the game. 50 rounds of 0.2 s allow ten seconds.
    ASSERT_TRUE(kit::StepUntil([&] { return fields["open"] == true; }, [&] { quiv.Ask("wait 0.2"); fields = popUp(); }, 50))
        << "Escape on the home screen asks: " << fields.dump();
    EXPECT_EQ(fields["txtContentText"], "Quit Quiv?");
    ASSERT_EQ(quiv.Ask("wait 0.5")["ok"], true);
    press("Escape");
    // The fields still say open from the wait before, so this one needs a fresh answer to end.
    ASSERT_TRUE(kit::StepUntil([&] { return fields["open"] == false; }, [&] { quiv.Ask("wait 0.2"); fields = popUp(); }, 50))
        << "a second Escape takes the question back";

    // Taken before F11 as the yardstick for both later checks: the button must grow in fullscreen
    // and come back to this height afterwards.
    const auto windowed = e2e::RectOf(quiv.Ask("tree"), "Canvas/Home/Theme_0");
    ASSERT_EQ(windowed.size(), 4u);
    press("F11");
    // Both conditions are needed: the fullscreen flag alone does not show that the drawable has
    // already taken the screen's width.
    ASSERT_TRUE(kit::StepUntil([&] { return window["fullscreen"] == true && window["drawable"][0] == 800; },
                               [&] { quiv.Ask("wait 0.2"); window = quiv.Ask("window"); }, 50))
        << window.dump();
    // The whole 800 x 600 screen is landscape: the home screen takes its landscape arrangement.
    std::vector<float> theme;
    // 400 is the middle of the 800-wide screen, so the wait ends once the button's centre lies in
    // the right half. The rectangle is polled because the new layout need not be there in the same
    // answer as the new window size.
    ASSERT_TRUE(kit::StepUntil([&] { return theme.size() == 4 && theme[0] + theme[2] / 2 > 400; }, [&] {
        quiv.Ask("wait 0.2");
        theme = e2e::RectOf(quiv.Ask("tree"), "Canvas/Home/Theme_0");
    }, 50)) << "the theme buttons stand on the right";
    EXPECT_TRUE(theme[0] >= 0 && theme[1] >= 0 && theme[0] + theme[2] <= 800 && theme[1] + theme[3] <= 600);
    EXPECT_GT(theme[3], windowed[3]) << "larger than in the portrait window of the same height";
    press("F11");
    ASSERT_TRUE(kit::StepUntil([&] { return window["fullscreen"] == false; },
                               [&] { quiv.Ask("wait 0.2"); window = quiv.Ask("window"); }, 50));
    // Uses the answer that ended the wait above, so the height belongs to the window after
    // fullscreen was left.
    EXPECT_LE(window["place"][3].get<int>(), 600) << window.dump();
    std::vector<float> back;
    // The size is tested first because the vector is empty until the first poll. Heights are
    // floats from two separate layouts, so they may differ by less than one unit.
    ASSERT_TRUE(kit::StepUntil([&] { return back.size() == 4 && std::abs(back[3] - windowed[3]) < 1; }, [&] {
        quiv.Ask("wait 0.2");
        back = e2e::RectOf(quiv.Ask("tree"), "Canvas/Home/Theme_0");
    }, 50)) << "portrait again, as it was: " << quiv.Ask("window").dump() << " " << (back.size() == 4 ? back[3] : -1) << " vs " << windowed[3];
    EXPECT_EQ(quiv.Ask("quit")["ok"], true);
}

// With no audio device to open (ALSA told to use a card that is not there), standard error shows
// our one warning and none of the sound library's own lines; those go to the log.
TEST(RealWindowTest, WithNoAudioDeviceStandardErrorShowsOneClearWarning) {
    if (!kit::OnPath("Xvfb") || !kit::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    kit::TempDir dir{"window"};
    // The script ends with quit, so the run finishes by itself and its whole standard error can be
    // judged afterwards.
    kit::WriteFile(dir / "script.txt", "step 5\nquit\n");
    const kit::Ran ran = kit::Run(kit::Command("quiv", "--automation --start Sandbox --data-dir " + (dir / "data").string() +
                                                        " --script " + (dir / "script.txt").string()),
                                  // ALSA and D-Bus, loaded and unloaded by SDL here, keep a few allocations to exit
                                  // that a sanitizer build cannot even name: leak checks are off for this one run.
                                  {.input = {}, .env = {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:97",
                                                        "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1"},
                                   .timeoutSeconds = 120});
    // Going without sound is not a failure of the run: the exit code stays 0.
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    std::vector<std::string> lines;
    std::istringstream err(ran.err);
    // Empty lines are dropped, so the count below is of lines with text: "a", an empty line and
    // "b" make two.
    for (std::string l; std::getline(err, l);)
        if (!l.empty()) lines.push_back(l);
    ASSERT_EQ(lines.size(), 1u) << ran.err;
    EXPECT_NE(lines[0].find("[warning] audio: cannot open an audio device"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("goes on silent"), std::string::npos) << lines[0];
}

// The loudest sample of a 32-bit float WAV file (0 when it cannot be read).
float PeakOfWav(const std::string& path) {
    // The whole file is read at once. A file that cannot be opened yields no bytes, the loop never
    // starts and the result is 0.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The 12-byte RIFF header is skipped; after it comes a row of chunks, each with a 4-byte name,
    // a 4-byte size and the body. The bound keeps name and size inside the buffer even when the
    // file is cut short.
    for (size_t i = 12; i + 8 <= bytes.size();) {
        // Copied byte for byte, which takes the host to be little-endian like the file; memcpy
        // also avoids reading through an unaligned pointer.
        uint32_t size = 0;
        std::memcpy(&size, &bytes[i + 4], 4);
        if (std::string(&bytes[i], 4) == "data") {
            float peak = 0;
            // The end is the smaller of the stated size and the bytes really there, so a size
            // larger than the file cannot lead past the buffer. With the chunk at 36 and a size of
            // 16, the samples at 44, 48, 52 and 56 are read. Channels are not told apart, and
            // since the format chunk is not looked at, the file has to hold 32-bit floats.
            for (size_t at = i + 8; at + 4 <= std::min(bytes.size(), i + 8 + size); at += 4) {
                float v;
                std::memcpy(&v, &bytes[at], 4);
                peak = std::max(peak, std::fabs(v));
            }
            return peak;
        }
        // Chunk bodies are padded to an even length, and the padding is not in the stated size: a
        // body of 3 bytes moves on by 8 + 3 + 1 = 12.
        i += 8 + size + (size & 1);
    }
    return 0;
}

// The drop is checked twice: the game must count one active beat, and the recording must hold
// sound. The first alone would pass with a silent mixer.
TEST(RealWindowTest, RealMouseDragOfATileOntoAPerformerIsHeardInTheRecording) {
    if (!kit::OnPath("Xvfb") || !kit::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    kit::TempDir dir{"window"};
    const std::string wav = dir.File("mix.wav");
    e2e::QuietServices(dir / "data");
    e2e::SkipDailyBonus(dir / "data");
    kit::Child quiv(kit::Command("quiv", "--automation --data-dir " + (dir / "data").string() + " --window 540x960"),
                    {.env = {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"}});
    ASSERT_TRUE(quiv.Started());
    ASSERT_EQ(quiv.Ask("wait 7")["ok"], true) << "the splash runs its 6 s in real time";
    // Real frames come slower on a loaded machine (or under the sanitizers): the home screen and
    // then the stage are each given ten seconds more to appear.
    auto home = [&] { return e2e::RectOf(quiv.Ask("tree"), "Canvas/Home/Theme_0").size() == 4; };
    ASSERT_TRUE(kit::StepUntil(home, [&] { quiv.Ask("wait 0.5"); }, 20)) << "no home screen";
    ASSERT_EQ(quiv.Ask("click Canvas/Home/Theme_0")["ok"], true);
    ASSERT_EQ(quiv.Ask("wait 1")["ok"], true);
    nlohmann::json tree = quiv.Ask("tree");
    std::vector<float> tile = e2e::RectOf(tree, "Canvas/Stage/Stage/BeatGrid/Row_1/BeatTemplate");
    const bool shown = kit::StepUntil([&] { return tile.size() == 4; }, [&] {
        quiv.Ask("wait 0.5");
        tree = quiv.Ask("tree");
        tile = e2e::RectOf(tree, "Canvas/Stage/Stage/BeatGrid/Row_1/BeatTemplate");
    }, 20);
    ASSERT_TRUE(shown) << tree.dump().substr(0, 500);
    // The cover stays up while the theme's loops decode (slow under the sanitizers): drag once it is gone.
    nlohmann::json screens;
    ASSERT_TRUE(kit::StepUntil([&] { return screens.is_object() && screens["components"][0]["fields"]["coverTakesInput"] == false; },
                               [&] { quiv.Ask("wait 0.2"); screens = quiv.Ask("inspect GameUIController"); }, 100));
    // Both ends of the drag are taken from one new tree, read after the cover has gone, so they
    // belong to the same layout.
    tree = quiv.Ask("tree");
    tile = e2e::RectOf(tree, "Canvas/Stage/Stage/BeatGrid/Row_1/BeatTemplate");
    ASSERT_EQ(tile.size(), 4u);
    const auto human = e2e::RectOf(tree, "Canvas/Stage/Stage/Themes/Theme_pop/Human_3");
    ASSERT_EQ(human.size(), 4u);
    // Recording starts before the drag, so whatever the drop sets off falls inside the file.
    ASSERT_EQ(quiv.Ask("record start " + wav)["ok"], true);
    const int x1 = int(tile[0] + tile[2] / 2), y1 = int(tile[1] + tile[3] / 2);
    const int x2 = int(human[0] + human[2] / 2), y2 = int(human[1] + human[3] / 2);
    std::string drag = "search --sync --name ^Quiv$ mousemove --window %1 " + std::to_string(x1) + " " +
                       std::to_string(y1) + " mousedown 1";
    // Eight moves with pauses between them let the game see a path and not one jump. Multiplying
    // before dividing makes the last move land exactly on the target: from 100 to 260 the stops
    // are 120, 140 and so on up to 260.
    for (int i = 1; i <= 8; ++i)
        drag += " sleep 0.03 mousemove --window %1 " + std::to_string(x1 + (x2 - x1) * i / 8) + " " +
                std::to_string(y1 + (y2 - y1) * i / 8);
    drag += " sleep 0.05 mouseup 1";
    ASSERT_TRUE(XdoTool(display.name, drag)) << drag;
    // Leaves the loop two seconds to sound before the recording is stopped.
    ASSERT_EQ(quiv.Ask("wait 2")["ok"], true);
    const auto beats = quiv.Ask("inspect BeatController");
    EXPECT_EQ(beats["components"][0]["fields"]["listBeatActive"], 1) << beats.dump().substr(0, 400);
    ASSERT_EQ(quiv.Ask("record stop")["ok"], true);
    // Samples run to 1.0 at full scale, so this asks for a peak above 2 percent of it. A missing
    // or unreadable file gives 0 and fails here too.
    EXPECT_GT(PeakOfWav(wav), 0.02f) << "the loop is heard in the recording";
    quiv.Ask("quit");
}

// The steps of the unlocking are shared in the UnlockByWatching helper, which is handed the way to
// click; here that is the real mouse through the X server.
TEST(RealWindowTest, APlayerUnlocksALockedBeatByWatchingTheRewardedVideoWithTheRealMouse) {
    if (!kit::OnPath("Xvfb") || !kit::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    kit::TempDir dir{"window"};
    kit::WriteFile(dir / "data" / "services.json", e2e::kRewardedOnly);
    e2e::SkipDailyBonus(dir / "data");
    kit::Child quiv(kit::Command("quiv", "--automation --data-dir " + (dir / "data").string() + " --window 540x960"),
                    {.env = {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"}});
    ASSERT_TRUE(quiv.Started());
    // Takes window coordinates and cuts them to whole pixels. The short hold between press and
    // release gives the game time to see the button down.
    auto click = [&](float x, float y) {
        const std::string press = "search --sync --name ^Quiv$ mousemove --window %1 " + std::to_string(int(x)) + " " +
                                  std::to_string(int(y)) + " mousedown 1 sleep 0.05 mouseup 1";
        ASSERT_TRUE(XdoTool(display.name, press)) << press;
    };
    e2e::LockedTile tile;
    e2e::UnlockByWatching(quiv, click, tile);
    // The video's own close control, pressed with the mouse.
    const auto close = e2e::RectOf(quiv.Ask("tree"), "AdOverlay/Rewarded/Close");
    ASSERT_EQ(close.size(), 4u);
    click(close[0] + close[2] / 2, close[1] + close[3] / 2);
    nlohmann::json ads;
    // The is_object test matters: looking up a key in a null json gives null, so without it the
    // wait would end before the game was asked even once.
    ASSERT_TRUE(kit::StepUntil([&] { return ads.is_object() && ads["fullScreen"].is_null(); },
                               [&] { quiv.Ask("wait 0.2"); ads = quiv.Ask("ads"); }, 50));
    // Read from the same answer that showed the video gone, so the sound has to be back by the
    // time the overlay is.
    EXPECT_EQ(ads["gameSoundMuted"], false);
    EXPECT_FALSE(e2e::TileLocked(quiv, tile.index));
    quiv.Ask("quit");
}

// Starts with 1000 coins, so a purchase at 300 must leave 700. Both the shop's own text and the
// saved record are checked.
TEST(RealWindowTest, ARealClickOpensTheShopAndAnotherBuysAnOutfit) {
    if (!kit::OnPath("Xvfb") || !kit::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    kit::TempDir dir{"window"};
    e2e::QuietServices(dir / "data");
    e2e::SeedPrefs(dir / "data", 1000);
    kit::Child quiv(kit::Command("quiv", "--automation --data-dir " + (dir / "data").string() + " --window 540x960"),
                    {.env = {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"}});
    ASSERT_TRUE(quiv.Started());
    // Waits up to 40 rounds of 0.5 s for the control to appear, then clicks its centre. The
    // rectangle starts empty on each call, so a position from an earlier screen is never reused.
    auto clickAt = [&](const std::string& path) {
        std::vector<float> r;
        const bool found = kit::StepUntil([&] { return r.size() == 4; }, [&] {
            quiv.Ask("wait 0.5");
            r = e2e::RectOf(quiv.Ask("tree"), path);
        }, 40);
        // Returns false where other lambdas assert: a gtest ASSERT cannot be used in a function
        // that returns a value, so the caller does the asserting. It also keeps the empty
        // rectangle from being indexed.
        if (!found) return false;
        const std::string press = "search --sync --name ^Quiv$ mousemove --window %1 " + std::to_string(int(r[0] + r[2] / 2)) +
                                  " " + std::to_string(int(r[1] + r[3] / 2)) + " mousedown 1 sleep 0.05 mouseup 1";
        return XdoTool(display.name, press);
    };
    ASSERT_EQ(quiv.Ask("wait 7")["ok"], true) << "the splash runs its 6 s in real time";
    ASSERT_TRUE(clickAt("Canvas/Home/Shop")) << "no shop control";
    nlohmann::json shop;
    ASSERT_TRUE(kit::StepUntil([&] { return shop.is_object() && shop["components"][0]["active"] == true; },
                               [&] { quiv.Ask("wait 0.2"); shop = quiv.Ask("inspect Shop"); }, 50))
        << "the click opened the shop";
    ASSERT_TRUE(clickAt("Canvas/Shop/Box/Page_1/List/Viewport/Content/Card_1/Purchase"));
    // The coin count is compared as text because the field holds the label's string, not a number.
    ASSERT_TRUE(kit::StepUntil([&] { return shop["components"][0]["fields"]["coinText"] == "700"; },
                               [&] { quiv.Ask("wait 0.3"); shop = quiv.Ask("inspect Shop"); }, 50))
        << "the denim outfit is bought for 300: " << shop.dump().substr(0, 300);
    const auto prefs = quiv.Ask("prefs");
    // The game record is a JSON text stored inside one preference value, so it is searched as a
    // string, quotes included.
    const std::string saved = prefs["prefs"]["com.quiv.game.gamedata"].get<std::string>();
    EXPECT_NE(saved.find("\"SkinID\":1"), std::string::npos) << saved;
    quiv.Ask("quit");
}

// The stage's Record control pressed with the real mouse writes a playable take and its mix file
// into the music folder the desktop names (pointed at a temporary folder here), and the mix renders
// back to the take's samples, the Record clicks, the drop's sound and a mute included: the device
// renders ahead of the frames, and each of those is placed where the take's mixer applied it.
TEST(RealWindowTest, TheRecordControlWritesAPlayableTakeIntoTheMusicFolder) {
    if (!kit::OnPath("Xvfb") || !kit::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    kit::TempDir dir{"window"};
    std::filesystem::create_directories(dir / "config");
    // Written before quiv starts, and found through the XDG_CONFIG_HOME given to the child, so the
    // take does not land in the real user's music folder.
    kit::WriteFile(dir / "config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"" + (dir / "Music").string() + "\"\n");
    e2e::QuietServices(dir / "data");
    e2e::SkipDailyBonus(dir / "data");
    kit::Child quiv(kit::Command("quiv", "--automation --data-dir " + (dir / "data").string() + " --window 540x960"),
                    {.env = {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                             "XDG_CONFIG_HOME=" + (dir / "config").string()}});
    ASSERT_TRUE(quiv.Started());
    ASSERT_EQ(quiv.Ask("wait 7")["ok"], true);
    auto home = [&] { return e2e::RectOf(quiv.Ask("tree"), "Canvas/Home/Theme_0").size() == 4; };
    ASSERT_TRUE(kit::StepUntil(home, [&] { quiv.Ask("wait 0.5"); }, 20)) << "no home screen";
    ASSERT_EQ(quiv.Ask("click Canvas/Home/Theme_0")["ok"], true);
    nlohmann::json tree;
    std::vector<float> record, tile;
    // Both rectangles must come from the same tree, and that tree is kept for the performer's
    // position below.
    const bool shown = kit::StepUntil([&] { return record.size() == 4 && tile.size() == 4; }, [&] {
        quiv.Ask("wait 0.5");
        tree = quiv.Ask("tree");
        record = e2e::RectOf(tree, "Canvas/Stage/Stage/Record");
        tile = e2e::RectOf(tree, "Canvas/Stage/Stage/BeatGrid/Row_1/BeatTemplate");
    }, 20);
    ASSERT_TRUE(shown) << tree.dump().substr(0, 500);
    const auto human = e2e::RectOf(tree, "Canvas/Stage/Stage/Themes/Theme_pop/Human_2");
    ASSERT_EQ(human.size(), 4u);
    // Kept as one string because the same press is used twice: it starts the take here and stops
    // it further down.
    const std::string press = "search --sync --name ^Quiv$ mousemove --window %1 " + std::to_string(int(record[0] + record[2] / 2)) +
                              " " + std::to_string(int(record[1] + record[3] / 2)) + " click 1";
    // The level-break cover may still be fading out: press until the take runs.
    auto recording = [&] { return quiv.Ask("inspect MixRecorder")["components"][0]["fields"]["recording"] == true; };
    // The state is asked again after each press and wait, because one press too many would stop
    // the take that the one before had started.
    ASSERT_TRUE(kit::StepUntil(recording, [&] {
        ASSERT_TRUE(XdoTool(display.name, press)) << press;
        quiv.Ask("wait 0.5");
    }, 10)) << "the press started no take";
    const int x1 = int(tile[0] + tile[2] / 2), y1 = int(tile[1] + tile[3] / 2);
    const int x2 = int(human[0] + human[2] / 2), y2 = int(human[1] + human[3] / 2);
    std::string drag = "search --sync --name ^Quiv$ mousemove --window %1 " + std::to_string(x1) + " " + std::to_string(y1) + " mousedown 1";
    for (int i = 1; i <= 8; ++i)
        drag += " sleep 0.03 mousemove --window %1 " + std::to_string(x1 + (x2 - x1) * i / 8) + " " + std::to_string(y1 + (y2 - y1) * i / 8);
    drag += " sleep 0.05 mouseup 1";
    ASSERT_TRUE(XdoTool(display.name, drag)) << drag;
    ASSERT_EQ(quiv.Ask("wait 2")["ok"], true);
    // Looked up in a new tree after the drop, since the earlier tree dates from before the
    // performer had a beat.
    const auto mute = e2e::RectOf(quiv.Ask("tree"), "Canvas/Stage/Stage/Themes/Theme_pop/Human_2/SettingBar/ToggleAudio");
    ASSERT_EQ(mute.size(), 4u);
    const std::string tap = "search --sync --name ^Quiv$ mousemove --window %1 " + std::to_string(int(mute[0] + mute[2] / 2)) +
                            " " + std::to_string(int(mute[1] + mute[3] / 2)) + " click 1";
    ASSERT_TRUE(XdoTool(display.name, tap)) << tap;
    ASSERT_EQ(quiv.Ask("wait 1.5")["ok"], true);
    const auto running = quiv.Ask("inspect MixRecorder")["components"][0]["fields"];
    // The two waits alone add up to 3.5 s, so 2.0 leaves room for a take that started late or
    // counts behind.
    EXPECT_GE(running["seconds"].get<double>(), 2.0) << running.dump();
    ASSERT_TRUE(XdoTool(display.name, press)) << press;
    ASSERT_EQ(quiv.Ask("wait 0.5")["ok"], true);
    const auto stopped = quiv.Ask("inspect MixRecorder")["components"][0]["fields"];
    EXPECT_EQ(stopped["recording"], false) << stopped.dump();
    quiv.Ask("quit");

    std::vector<std::filesystem::path> takes, mixes;
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop and no exception, so the size
    // checks below report it.
    for (const auto& f : std::filesystem::directory_iterator(dir / "Music" / "Quiv", ec)) {
        if (f.path().extension() == ".flac") takes.push_back(f.path());
        if (f.path().extension() == ".quivmix") mixes.push_back(f.path());
    }
    ASSERT_EQ(takes.size(), 1u) << "a FLAC take in the music folder's Quiv/";
    ASSERT_EQ(mixes.size(), 1u);
    SF_INFO info{};
    SNDFILE* f = sf_open(takes[0].c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << "the take opens: " << sf_strerror(nullptr);
    // Two floats a frame: the read fills frames times channels, so the buffer fits a stereo take.
    std::vector<float> samples(size_t(info.frames) * 2);
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_GT(info.frames, 48000 * 2);
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.02f) << "the loop is heard in the take";
    game::MixFile mix;
    std::string error;
    EXPECT_TRUE(game::ReadMixFile(mixes[0].string(), mix, error)) << error;
    EXPECT_EQ(mix.recording.file, takes[0].filename().string());
    // The game ran in real time in a window, and the mix has to say so.
    EXPECT_FALSE(mix.virtualClock);
    // An ASSERT, because the next two lines index the first two actions. Their order is that of
    // the mouse: the drop, then the mute.
    ASSERT_GE(mix.actions.size(), 2u);
    EXPECT_EQ(mix.actions[0].kind, game::StageActionKind::Drop);
    EXPECT_EQ(mix.actions[1].kind, game::StageActionKind::Mute);
    EXPECT_GE(mix.sounds.size(), 3u) << "the two Record clicks and the drop's sound";

    const std::string again = dir.File("again.flac");
    // The render is done by a separate program from the mix file, after quiv has been told to
    // quit, so nothing still held in the game's memory can help it match.
    const kit::Ran render = kit::Run(kit::Command("quiv-author", "render " + mixes[0].string() + " --out " + again));
    ASSERT_EQ(render.exitCode, 0) << render.err;
    SF_INFO back{};
    SNDFILE* g = sf_open(again.c_str(), SFM_READ, &back);
    ASSERT_NE(g, nullptr) << sf_strerror(nullptr);
    std::vector<float> rendered(size_t(back.frames) * 2);
    sf_readf_float(g, rendered.data(), back.frames);
    sf_close(g);
    // Equal lengths are required before the comparison: the loop runs over the take's samples and
    // uses the same index in the rendered ones.
    ASSERT_EQ(back.frames, info.frames);
    double worst = 0, signal = 0, noise = 0;
    // The verdict rests on the largest single difference, so one sound placed a little off fails
    // even if the rest matches. The sums of squares serve only the message.
    for (size_t i = 0; i < samples.size(); ++i) {
        const double d = double(samples[i]) - double(rendered[i]);
        worst = std::max(worst, std::fabs(d));
        signal += double(samples[i]) * samples[i];
        noise += d * d;
    }
    // The floor under the noise avoids a division by zero when both files are identical: a signal
    // sum of 100 would then read as 320 dB.
    EXPECT_LE(worst, 1e-6) << "SNR " << 10 * std::log10(signal / std::max(noise, 1e-30)) << " dB";
}

}  // namespace
