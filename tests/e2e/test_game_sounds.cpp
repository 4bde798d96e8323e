// The game picks up the synthesised interface sounds: the real binary, headless, past its splash.
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "tests/e2e/QuivProcess.h"

namespace {

TEST(GameSoundsTest, TheButtonsClickAndTheStageHasItsWinJingle) {
    const auto generated = std::filesystem::path(QUIV_GENERATED_DIR) / "music" / "ui";
    // Checked before the game starts, so a missing render fails here by itself and not later as an
    // empty clip name.
    ASSERT_TRUE(std::filesystem::exists(generated / "click.wav") && std::filesystem::exists(generated / "win.wav"))
        << "the music target renders them before the tests";
    kit::TempDir dir{"e2e"};
    const auto run = e2e::RunQuiv(dir.path,
                                  "wait 6.5\n"                  // 0: past the splash, on the home screen
                                  "inspect SoundController\n"   // 1
                                  "inspect StageController\n"   // 2
                                  "quit\n",
                                  "--headless");
    // The highest index read below is 2, so three answers are enough; the answer to quit is not
    // needed.
    ASSERT_GE(run.answers.size(), 3u) << run.raw;
    EXPECT_EQ(run.answers[1]["components"][0]["fields"]["SfxButton"], "click") << run.answers[1].dump();
    EXPECT_EQ(run.answers[2]["components"][0]["fields"]["sfxWin"], "win") << run.answers[2].dump();
}

// The music source, as the mixer has it, in an `inspect AudioSource` answer.
nlohmann::json MusicSource(const nlohmann::json& answer) {
    // Returns the fields of the first component at that path; when none matches, the result is a
    // JSON null.
    for (const auto& c : answer["components"])
        if (c["path"] == "Sound/Music") return c["fields"];
    return {};
}

TEST(GameSoundsTest, HomeMusicPlaysAtHomeFadesOutForAStageAndComesBackHome) {
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QUIV_GENERATED_DIR) / "music" / "home" / "home.wav"));
    struct Case {
        const char* bgm;  // the stored music switch
        float volume;     // the music source's volume at home
    };
    // Each case gets its own data folder and its own run, so no state passes from one to the
    // other. With the switch off the source is still expected to play, only at volume 0.
    for (const Case c : {Case{"1", 1.0f}, Case{"0", 0.0f}}) {
        SCOPED_TRACE(std::string("IsBgmOn ") + c.bgm);
        kit::TempDir dir{"e2e"};
        std::filesystem::create_directories(dir.path / "data");
        // Written before the start so that the run begins with the switch already set. For "1" the
        // text ends in "IsBgmOn":["int",1]}}.
        kit::WriteFile(dir.path / "data" / "prefs.json", std::string(R"({"format":"quiv-prefs","version":1,"values":{"RewardDay":["int",0],"IsBgmOn":["int",)") +
                                                             c.bgm + "]}}");
        // The 0.2 wait must land inside the fade, and the following 1.5 must outlast it: the
        // samples are taken about 0.2 and 1.7 seconds after the click.
        const auto run = e2e::RunQuiv(dir.path,
                                      "wait 1\n"
                                      "inspect AudioSource\n"                   // 1: home
                                      "click Canvas/Home/Theme_0\n"
                                      "wait 0.2\n"
                                      "inspect AudioSource\n"                   // 4: fading
                                      "wait 1.5\n"
                                      "inspect AudioSource\n"                   // 6: on the stage
                                      "click Canvas/Stage/Stage/TopBar/Back\n"  // an empty stage is left at once
                                      "wait 1.5\n"
                                      "inspect AudioSource\n"                   // 9: home again
                                      "quit\n",
                                      "--headless --for-testing");
        ASSERT_GE(run.answers.size(), 10u) << run.raw;
        const auto home = MusicSource(run.answers[1]), fading = MusicSource(run.answers[4]);
        const auto stage = MusicSource(run.answers[6]), back = MusicSource(run.answers[9]);
        EXPECT_EQ(home["clip"], "home");
        EXPECT_EQ(home["loop"], true);
        EXPECT_EQ(home["isPlaying"], true);
        EXPECT_FLOAT_EQ(home["volume"].get<float>(), c.volume);
        EXPECT_EQ(fading["isPlaying"], true);
        // With the switch off the volume starts at 0 and cannot fall below it, so the strict
        // comparison fits only the audible case.
        if (c.volume > 0) {
            EXPECT_LT(fading["volume"].get<float>(), c.volume) << "fading out as the stage opens";
        } else {
            EXPECT_EQ(fading["volume"].get<float>(), 0.0f) << "the switch is off: silent all along";
        }
        EXPECT_EQ(stage["isPlaying"], false) << "no home music under the stage's loops";
        // The source is stopped yet back at its full volume, so playing it again at home needs no
        // other step to be heard.
        EXPECT_FLOAT_EQ(stage["volume"].get<float>(), c.volume) << "the fade keeps the volume for the way back";
        EXPECT_EQ(back["clip"], "home");
        EXPECT_EQ(back["isPlaying"], true);
        EXPECT_FLOAT_EQ(back["volume"].get<float>(), c.volume);
    }
}

// `record raw` takes the plain sum of the voices, before the master bus: at home that is the home
// music itself, sample for sample, while `record start` beside it keeps what is heard.
TEST(GameSoundsTest, ARawRecordingIsThePlainSumBeforeTheMasterBus) {
    const auto home = engine::AudioClip::Load((std::filesystem::path(QUIV_GENERATED_DIR) / "music" / "home" / "home.wav").string());
    ASSERT_TRUE(home);
    kit::TempDir dir{"e2e"};
    e2e::SkipDailyBonus(dir.path / "data");
    const std::string raw = (dir.path / "raw.wav").string(), heard = (dir.path / "heard.wav").string();
    // No wait stands between the two record commands, so both can begin on the same frame; the
    // firstFrame check below confirms it, and index i then means the same moment in both files.
    const auto run = e2e::RunQuiv(dir.path,
                                  "wait 1\n"
                                  "record raw " + raw + "\n"    // 1
                                  "record start " + heard + "\n"  // 2
                                  "wait 1\n"
                                  "record stop\n"
                                  "quit\n",
                                  "--headless --for-testing");
    // Five answers mean that record stop was answered, before either file is read.
    ASSERT_GE(run.answers.size(), 5u) << run.raw;
    EXPECT_EQ(run.answers[1]["firstFrame"], run.answers[2]["firstFrame"]) << run.raw;
    const auto r = engine::AudioClip::Load(raw), h = engine::AudioClip::Load(heard);
    ASSERT_TRUE(r && h);
    // The energy loop indexes both clips by the raw one's length, so the lengths must agree. A
    // second at 48 kHz is 48000 frames, which leaves some slack above the 40000 asked for next.
    ASSERT_EQ(r->Frames(), h->Frames());
    ASSERT_GT(r->Frames(), 40000);
    // Where in the track the recording began: the one place its first samples are found.
    const auto track = home->Samples(), got = r->Samples();
    int64_t at = -1;
    // Samples are interleaved left, right, so frame n has its left sample at 2n: with k = 100 and
    // i = 3, track[206] is compared with got[6]. Only the left channel is searched, the first
    // match ends the search, and the bound keeps all 64 frames inside the track.
    for (int64_t k = 0; k + 64 < home->Frames() && at < 0; ++k) {
        bool same = true;
        for (int64_t i = 0; i < 64 && same; ++i) same = track[size_t(2 * (k + i))] == got[size_t(2 * i)];
        if (same) at = k;
    }
    ASSERT_GE(at, 0) << "the raw recording is the home music as it is in its file";
    double heardEnergy = 0, rawEnergy = 0;
    // The track loops, so the position wraps at its end: in a track of 1000 frames with at = 990,
    // i = 15 is compared with frame 5. Equality is exact, since any gain or mixed-in voice would
    // change the samples, and the assertions stop at the first frame that differs.
    for (int64_t i = 0; i < r->Frames(); ++i) {
        ASSERT_EQ(got[size_t(2 * i)], track[size_t(2 * ((at + i) % home->Frames()))]) << i;
        ASSERT_EQ(got[size_t(2 * i + 1)], track[size_t(2 * ((at + i) % home->Frames()) + 1)]) << i;
        rawEnergy += double(got[size_t(2 * i)]) * got[size_t(2 * i)];
        heardEnergy += double(h->Samples()[size_t(2 * i)]) * h->Samples()[size_t(2 * i)];
    }
    // Energy goes with the square of the amplitude, so twice the energy is about 1.41 times the
    // level, or 3 dB.
    EXPECT_GT(heardEnergy, rawEnergy * 2) << "what is heard went through the master bus's make-up";
}

}  // namespace
