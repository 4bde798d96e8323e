// The stage's Record control end to end: a headless session recorded through the control, the mix
// file saved beside it rendered again by quiv-author render to the same samples, replayed by
// quiv --play, and rendered with a beat gone from the catalogue.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/e2e/QuivProcess.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"
#include "tests/kit/Until.h"

namespace {

namespace fs = std::filesystem;

// FNV-1a over a sound file's first `frames` frames as whole numbers (a FLAC's 24 bits exactly);
// `frames` becomes what could be read of them; 0 when the file cannot be read.
uint64_t SamplesDigest(const std::string& path, sf_count_t& frames) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return frames = 0;
    std::vector<int> s(size_t(std::min(frames, info.frames)) * size_t(info.channels));
    frames = sf_readf_int(f, s.data(), std::min(frames, info.frames));
    sf_close(f);
    uint64_t h = 1469598103934665603ull;
    for (const int v : s)
        for (int b = 0; b < 4; ++b) h = (h ^ ((uint32_t(v) >> (8 * b)) & 0xff)) * 1099511628211ull;
    return h;
}

// Drives the stage through a child process and then judges the files it leaves. Centre turns a
// rect of x, y, width and height into the whole-number point that the tap and drag commands take:
// {100, 200, 50, 60} gives "125 230". The fixture points the music folder into its own temporary
// folder, RecordSession plays a fixed session there, Takes finds the resulting files, and
// RenderAgainstTake renders the mix offline and measures how far it is from the recording. The
// session has to quit before its files are read.
std::string Centre(const std::vector<float>& r) {
    return std::to_string(int(r[0] + r[2] / 2)) + " " + std::to_string(int(r[1] + r[3] / 2));
}

// Files of the music folder's Quiv/ with this extension.
std::vector<fs::path> Takes(const fs::path& music, const std::string& ext) {
    std::vector<fs::path> out;
    std::error_code ec;
    // With an error code the iterator of a missing folder is simply the end, so the result is
    // empty and the callers' size checks report it, where the throwing form would abort the test.
    // The order of entries is unspecified, so callers first make sure there is exactly one.
    for (const auto& f : fs::directory_iterator(music / "Quiv", ec))
        if (f.path().extension() == ext) out.push_back(f.path());
    return out;
}

// Each test gets a new fixture and so its own config, Music and data folders. Without that, takes
// of another test would be counted by Takes.
class MixRecordTest : public ::testing::Test {
protected:
    // The user-dirs file is how the XDG convention names the music folder, and it is found through
    // the XDG_CONFIG_HOME that Env passes on. The daily bonus is skipped because it would cover
    // the home screen that the sessions click on.
    void SetUp() override {
        fs::create_directories(dir / "config");
        kit::WriteFile(dir / "config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"" + (dir / "Music").string() + "\"\n");
        e2e::QuietServices(dir / "data");
        e2e::SkipDailyBonus(dir / "data");
    }
    // Every child quiv of this fixture needs these variables, or it would look for the music
    // folder in the real user's home.
    std::vector<std::string> Env() const { return {"XDG_CONFIG_HOME=" + (dir / "config").string(), "HOME=" + dir.File("home")}; }

    // Filled through a reference, not returned, because the ASSERT macros can only be used in
    // functions that return void.
    struct Rendered {
        sf_count_t frames = 0;
        double worst = 0, peak = 0;  // the largest difference from the take; the take's own peak
    };
    // Renders `mix` with quiv-author render into `out` and compares it with `take`, sample by sample.
    void RenderAgainstTake(const fs::path& mix, const fs::path& take, const std::string& out, Rendered& result) {
        const kit::Ran render = kit::Run(kit::Command("quiv-author", "render " + mix.string() + " --out " + out));
        ASSERT_EQ(render.exitCode, 0) << render.err;
        SF_INFO a, b;
        const auto recorded = audiotest::ReadSound(take.string(), a);
        const auto rendered = audiotest::ReadSound(out, b);
        // Must hold before the loop, which walks both sample lists with one index. A render that
        // is longer or shorter than the take fails here.
        ASSERT_EQ(a.frames, b.frames);
        result.frames = a.frames;
        for (size_t i = 0; i < recorded.size(); ++i) {
            result.worst = std::max(result.worst, double(std::fabs(recorded[i] - rendered[i])));
            // The peak guards against an empty success: two silent files would differ by 0 as
            // well.
            result.peak = std::max(result.peak, double(std::fabs(recorded[i])));
        }
    }

    // A session on the pop stage: drops, a mute, a solo on and off, a beat-off, the reset control
    // and a drop after it, all inside one take of the Record control.
    void RecordSession() {
        kit::Child quiv(kit::Command("quiv", "--headless --seed 1 --today 2026-12-23 --data-dir " + (dir / "data").string()),
                        {.env = Env()});
        ASSERT_TRUE(quiv.Started());
        ASSERT_EQ(quiv.Ask("wait 7")["ok"], true);
        ASSERT_EQ(quiv.Ask("click Canvas/Home/Theme_0")["ok"], true);
        ASSERT_EQ(quiv.Ask("wait 2")["ok"], true);
        const std::string grid = "Canvas/Stage/Stage/BeatGrid/Row_1/BeatTemplate";
        const std::string pop = "Canvas/Stage/Stage/Themes/Theme_pop/";
        nlohmann::json tree = quiv.Ask("tree");
        std::vector<std::vector<float>> tiles;
        // All tiles of the row share one path, so a path cannot single one out. Their rects are
        // gathered in tree order instead and used by position; entries without a rect are passed
        // over.
        for (const auto& o : tree["objects"])
            if (o["path"] == grid && o["rect"].is_array()) tiles.push_back(o["rect"].get<std::vector<float>>());
        ASSERT_GE(tiles.size(), 3u);
        const auto h1 = e2e::RectOf(tree, pop + "Human_1"), h2 = e2e::RectOf(tree, pop + "Human_2"),
                   h3 = e2e::RectOf(tree, pop + "Human_3");
        // Four numbers mean that the object was found in the tree and has a rect.
        ASSERT_EQ(h3.size(), 4u);
        // A failed ASSERT leaves only this lambda, so the message carries the command to show
        // which step went wrong.
        auto ok = [&](const std::string& command) { ASSERT_EQ(quiv.Ask(command)["ok"], true) << command; };
        ok("click Canvas/Stage/Stage/Record");
        ok("drag " + Centre(tiles[0]) + " " + Centre(h2));
        ok("wait 2.5");
        ok("drag " + Centre(tiles[1]) + " " + Centre(h3));
        ok("wait 2");
        // The first tree is a snapshot from before the drops. The controls of the setting bars are
        // looked up again now that both performers have a beat.
        tree = quiv.Ask("tree");
        const auto mute3 = e2e::RectOf(tree, pop + "Human_3/SettingBar/ToggleAudio");
        const auto solo2 = e2e::RectOf(tree, pop + "Human_2/SettingBar/ToggleHeadphone");
        ASSERT_EQ(mute3.size(), 4u);
        ASSERT_EQ(solo2.size(), 4u);
        ok("tap " + Centre(mute3));
        ok("wait 1.7");
        ok("tap " + Centre(solo2));
        ok("wait 1.3");
        ok("tap " + Centre(solo2));
        ok("wait 1");
        ok("tap " + Centre(h2));  // beat-off
        ok("wait 1.5");
        // Clears the stage in the middle of the take. The single drop after it is why a replay
        // must end with one beat, on Human_1.
        ok("click Canvas/Stage/Stage/Reset");
        ok("wait 1");
        ok("drag " + Centre(tiles[2]) + " " + Centre(h1));
        ok("wait 2.2");
        // Asked before the second click on Record, since that click ends the take: the reset must
        // not have stopped the recording.
        const auto inspect = quiv.Ask("inspect MixRecorder");
        EXPECT_EQ(inspect["components"][0]["fields"]["recording"], true) << inspect.dump();
        ok("click Canvas/Stage/Stage/Record");
        quiv.Ask("quit");
    }

    kit::TempDir dir{"mixrecord"};
};

TEST_F(MixRecordTest, ARecordedMixRendersAgainToTheSampleAndReplaysOnTheStage) {
    RecordSession();
    const auto takes = Takes(dir / "Music", ".flac");
    const auto mixes = Takes(dir / "Music", ".quivmix");
    // One click to start and one to stop must leave exactly one take, the reset in between
    // included.
    ASSERT_EQ(takes.size(), 1u) << "the take is FLAC by default, in the music folder's Quiv/";
    ASSERT_EQ(mixes.size(), 1u);
    EXPECT_EQ(takes[0].stem(), mixes[0].stem()) << "the mix file sits beside its take, with its name";
    // rfind with position 0 matches only at the start, so this is a prefix test. The date in the
    // name is the one given by --today, not the clock's.
    EXPECT_EQ(takes[0].filename().string().rfind("Pop_2026-12-23_", 0), 0u) << takes[0];

    Rendered again;
    // An ASSERT that fails inside the helper returns only from the helper. This wrapper stops the
    // test too, before it reads a half-filled result.
    ASSERT_NO_FATAL_FAILURE(RenderAgainstTake(mixes[0], takes[0], dir.File("again.flac"), again));
    // The waits between the two Record clicks add up to 13.2 s, so at 48000 frames a second the
    // take must be longer than 12 s.
    ASSERT_GT(again.frames, 48000 * 12);
    // Far below one step of 16-bit sound, which is 1/32768 or about 3e-5, so even a difference of
    // that size would fail.
    EXPECT_LE(again.worst, 1e-6);
    EXPECT_GT(again.peak, 0.05) << "the take holds the mix";

    // The same mix replayed on the stage ends as the session did: one beat, on the first performer.
    kit::Child play(kit::Command("quiv", "--headless --seed 2 --data-dir " + (dir / "data").string() + " --play " +
                                             mixes[0].string()),
                    {.env = Env()});
    ASSERT_TRUE(play.Started());
    // Covers the start of the game and the whole 13.2 s session. The seed differs from the
    // recording's, so the result has to come from the mix file.
    ASSERT_EQ(play.Ask("wait 30")["ok"], true);
    const auto beats = play.Ask("inspect BeatController")["components"][0]["fields"];
    EXPECT_EQ(beats["listBeatActive"], 1) << beats.dump();
    EXPECT_EQ(beats["listHumanActiveRefs"][0], "Canvas/Stage/Stage/Themes/Theme_pop/Human_1") << beats.dump();
    const auto replay = play.Ask("inspect MixReplay")["components"][0]["fields"];
    EXPECT_EQ(replay["done"], true) << replay.dump();
    play.Ask("quit");
}

// Automatic mode acts inside the conductor's tick; its mix renders to the sample as a player's does.
TEST_F(MixRecordTest, AnAutomaticMixRendersAgainToTheSample) {
    {
        kit::Child quiv(kit::Command("quiv", "--headless --seed 3 --today 2026-12-23 --data-dir " + (dir / "data").string()),
                        {.env = Env()});
        ASSERT_TRUE(quiv.Started());
        for (const char* command : {"wait 7", "click Canvas/Home/Theme_1", "wait 2", "click Canvas/Stage/Stage/Record",
                                    "click Canvas/Stage/Stage/Auto", "wait 80", "click Canvas/Stage/Stage/Record"})
            ASSERT_EQ(quiv.Ask(command)["ok"], true) << command;
        quiv.Ask("quit");
    }
    const auto takes = Takes(dir / "Music", ".flac");
    const auto mixes = Takes(dir / "Music", ".quivmix");
    ASSERT_EQ(mixes.size(), 1u);
    ASSERT_EQ(takes.size(), 1u);
    const auto mix = nlohmann::json::parse(kit::ReadFile(mixes[0]));
    ASSERT_GE(mix["actions"].size(), 5u) << "automatic mode built a mix";
    EXPECT_EQ(mix["actions"][2]["at"]["inTick"], true) << "its later changes come on the cycle's boundary";
    Rendered again;
    ASSERT_NO_FATAL_FAILURE(RenderAgainstTake(mixes[0], takes[0], dir.File("again.wav"), again));
    EXPECT_LE(again.worst, 1e-6);
}

TEST_F(MixRecordTest, AMixWhoseBeatIsGoneNamesItAndRendersTheRest) {
    RecordSession();
    const auto mixes = Takes(dir / "Music", ".quivmix");
    ASSERT_EQ(mixes.size(), 1u);
    auto mix = nlohmann::json::parse(kit::ReadFile(mixes[0]));
    // Index 1 is edited next. The session dropped three tiles, so the list has to reach that far.
    ASSERT_GE(mix["beats"].size(), 2u);
    // Only the name is changed; the actions are left as they were, so the render meets a beat that
    // it cannot find.
    mix["beats"][1]["name"] = "theremin";
    const std::string edited = dir.File("edited.quivmix");
    kit::WriteFile(edited, mix.dump());
    const kit::Ran render = kit::Run(kit::Command("quiv-author", "render " + edited + " --out " + dir.File("rest.wav")));
    EXPECT_EQ(render.exitCode, 0) << render.err;
    EXPECT_NE(render.err.find("no beat \"theremin\""), std::string::npos) << render.err;
    SF_INFO info;
    const auto rest = audiotest::ReadSound(dir.File("rest.wav"), info);
    // The length stays that of the session: a beat that is gone leaves its part out and does not
    // shorten the mix.
    EXPECT_GT(info.frames, 48000 * 12);

    // Valid JSON with the format and version but no theme. Unlike a lost beat this is fatal, so
    // the exit code is 1 and no output file may be left behind.
    kit::WriteFile(edited, "{\"format\": \"quivmix\", \"version\": 1}");
    const kit::Ran broken = kit::Run(kit::Command("quiv-author", "render " + edited + " --out " + dir.File("no.wav")));
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find(edited + ": theme: is missing"), std::string::npos) << broken.err;
    EXPECT_FALSE(fs::exists(dir.File("no.wav")));
}

// A take made before mix files named beats by their own IDs (version 1: pop's choir, ID 12, listed
// under the name at place 12, "marimba") renders as it always has: the choir, to the take's samples.
TEST_F(MixRecordTest, AVersion1TakeRendersAsItWasRecorded) {
    const std::string mix = QUIV_SOURCE_DIR "/tests/e2e/fixtures/Pop_v1.quivmix";
    const auto text = nlohmann::json::parse(kit::ReadFile(mix));
    ASSERT_EQ(text["version"], 1);
    ASSERT_EQ(text["beats"][0]["name"], "marimba") << "the fixture keeps version 1's naming";
    const std::string out = dir.File("again.flac");
    const kit::Ran render = kit::Run(kit::Command("quiv-author", "render " + mix + " --out " + out));
    ASSERT_EQ(render.exitCode, 0) << render.err;
    sf_count_t frames = 227200;  // recording.frames
    // The digest of the take quiv records with this file (Pop_2026-12-23_12-00-00.flac, not kept here) from
    // the loops and the master bus as they are: pinned again whenever the rendered music or the bus changes.
    // The take is aligned with its samples (until the recorder made up for the bus's look-ahead, it was 64
    // frames late and this digest was of its frames from the 65th on).
    EXPECT_EQ(SamplesDigest(out, frames), 14165184305325961897ull);
    EXPECT_EQ(frames, 227200);
}

// quiv --play starts at the take's first sample, not at the stage's set-up: a beat dropped 12 s before
// Record is on its performer from the replay's start, the take's own actions follow at once, and the
// daily bonus a fresh data folder offers stands over none of it.
TEST_F(MixRecordTest, PlayStartsAtTheTakesFirstSampleOverAnyPanel) {
    {
        kit::Child quiv(kit::Command("quiv", "--headless --seed 1 --today 2026-12-23 --data-dir " + (dir / "data").string()),
                        {.env = Env()});
        ASSERT_TRUE(quiv.Started());
        for (const char* command : {"wait 7", "click Canvas/Home/Theme_0", "wait 2", "drag 140 1160 330 622", "wait 12",
                                    "click Canvas/Stage/Stage/Record", "wait 1", "drag 340 1160 540 637", "wait 1.5",
                                    "tap 504 804", "wait 1.5", "click Canvas/Stage/Stage/Record"})
            ASSERT_EQ(quiv.Ask(command)["ok"], true) << command;
        quiv.Ask("quit");
    }
    const auto mixes = Takes(dir / "Music", ".quivmix");
    ASSERT_EQ(mixes.size(), 1u);
    const auto mix = nlohmann::json::parse(kit::ReadFile(mixes[0]));
    ASSERT_EQ(mix["actions"].size(), 3u) << mix.dump();
    ASSERT_TRUE(mix["recording"].contains("clock")) << "the stage's clock ran as the take began";
    const double first = mix["recording"]["firstSample"].get<double>() / 48000;
    const double last = mix["actions"][2]["at"]["unscaled"].get<double>();
    ASSERT_GT(first - mix["actions"][0]["at"]["unscaled"].get<double>(), 11.0);

    const fs::path fresh = dir / "fresh";
    e2e::QuietServices(fresh);
    kit::Child play(kit::Command("quiv", "--headless --seed 2 --data-dir " + fresh.string() + " --play " + mixes[0].string()),
                    {.env = Env()});
    ASSERT_TRUE(play.Started());
    nlohmann::json replay;
    double armedAt = 0;
    auto fields = [&](const char* type) { return play.Ask(std::string("inspect ") + type)["components"][0]["fields"]; };
    ASSERT_TRUE(kit::StepUntil([&] { return replay.is_object() && replay["armed"] == true; }, [&] {
        armedAt = play.Ask("wait 0.1")["time"].get<double>();
        replay = fields("MixReplay");
    }, 400)) << replay.dump();
    const auto beats = fields("BeatController");
    EXPECT_EQ(beats["listBeatActive"], 1) << "the beat dropped before the take is on from the start: " << beats.dump();
    EXPECT_EQ(replay["applied"], 1) << replay.dump();
    double doneAt = armedAt;
    ASSERT_TRUE(kit::StepUntil([&] { return replay["done"] == true; }, [&] {
        doneAt = play.Ask("wait 0.1")["time"].get<double>();
        replay = fields("MixReplay");
    }, 200)) << replay.dump();
    // The take's last action came `last - first` into it; the replay begins at most a period (4 s) and
    // the clock's half-second start before the take's first sample.
    EXPECT_GE(doneAt - armedAt, last - first - 0.2) << mix["recording"].dump();
    EXPECT_LE(doneAt - armedAt, last - first + 4.5 + 0.2);
    const auto bonus = play.Ask("inspect UIDailyBonus")["components"];
    EXPECT_TRUE(bonus.empty() || bonus[0]["active"] == false || bonus[0]["fields"]["canvasAlpha"] == 0.0) << bonus.dump();
    play.Ask("quit");
}

}  // namespace
