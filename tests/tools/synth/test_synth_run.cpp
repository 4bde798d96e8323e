// quiv-synth as a whole: the files it writes, what it refuses, and that it repeats itself exactly.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tests/kit/Process.h"
#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/MixCheck.h"
#include "tools/synth/SynthRun.h"
#include "tools/synth/WavFile.h"

namespace {

namespace fs = std::filesystem;
using kit::QuietLog;
using kit::TempDir;
using synthtest::Theme;

// One bar at 120 bpm is four beats of half a second, so a loop is 2 s, or 96000 frames at 48000
// Hz; the frame counts expected below rest on the 120 and the 1 passed here. Drums have two verses
// and the other loops one, which makes five WAV files in all.
const std::string kSong = Theme(R"(
    {"name": "drums", "instrument": "kit", "verses": [{"steps": {"kick": "x...", "hat": "xxxo"}}, {"steps": {"kick": "x.x.", "hat": "xxxx"}}]},
    {"name": "bass", "instrument": "bass", "verses": [{"notes": [[0, 1, "1,"], [2, 1.5, "5,"]]}]},
    {"name": "pad", "instrument": "pad", "settings": {"reverb": 0.4}, "verses": [{"notes": [[0, 4, "1 3 5"]]}]},
    {"name": "ooh", "instrument": "choir", "verses": [{"notes": [[0, 4, "3"]]}]})", 120, 1);

// Runs the tool inside the test process and returns its exit code. The output folder is named
// relative to the temporary folder, so one test can write two runs side by side and compare them.
int Synth(const TempDir& dir, std::vector<std::string> inputs, unsigned jobs = 0, const std::string& out = "out") {
    synth::RunOptions o;
    o.inputs = std::move(inputs);
    o.outDir = dir.File(out);
    o.jobs = jobs;
    return synth::RunSynth(o);
}

// Paths come back relative to root, with forward slashes, and sorted, because a directory iterator
// promises no order and the tests compare whole lists. A root that does not exist gives an empty
// list, the same as a folder with no files in it.
std::vector<std::string> FilesUnder(const fs::path& root) {
    std::vector<std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SynthRunTest, WritesEveryVerseAndAnIndex) {
    QuietLog quiet;
    TempDir dir{"synth"};
    dir.Write("music/song.json", kSong);
    ASSERT_EQ(Synth(dir, {dir.File("music")}), 0);
    EXPECT_EQ(FilesUnder(dir.path / "out"), (std::vector<std::string>{"index.json", "song/bass_v1.wav", "song/drums_v1.wav",
                                                                      "song/drums_v2.wav", "song/ooh_v1.wav", "song/pad_v1.wav"}));
    // One pitched loop and one second verse are opened, so the header checks cover both a plain
    // first verse and a later one.
    for (const char* name : {"song/bass_v1.wav", "song/drums_v2.wav"}) {
        SF_INFO info{};
        SNDFILE* f = sf_open(dir.File(std::string("out/") + name).c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << name;
        // The loop, then what it rings on past its end, marked by a forward loop over the loop's frames.
        SF_INSTRUMENT instrument{};
        // The loop points are part of the open file's header, so they are asked for before
        // sf_close. The result is kept and asserted afterwards, so a failed check does not leave
        // the file open.
        const bool marked = sf_command(f, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE;
        sf_close(f);
        // More than 96000 frames means a tail was written after the loop; the upper bound holds
        // that tail to at most one more loop length.
        EXPECT_GT(info.frames, 96000) << name;
        EXPECT_LE(info.frames, 2 * 96000) << name;
        ASSERT_TRUE(marked) << name;
        ASSERT_EQ(instrument.loop_count, 1) << name;
        EXPECT_EQ(instrument.loops[0].mode, SF_LOOP_FORWARD) << name;
        EXPECT_EQ(instrument.loops[0].start, 0u) << name;
        EXPECT_EQ(instrument.loops[0].end, 96000u) << name;
        EXPECT_EQ(info.samplerate, 48000) << name;
        EXPECT_EQ(info.channels, 2) << name;
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << name;
    }
    const auto index = nlohmann::json::parse(kit::ReadFile(dir.File("out/index.json")));
    ASSERT_EQ(index["themes"].size(), 1u);
    const auto& theme = index["themes"][0];
    EXPECT_EQ(theme["name"], "song");
    // The length is that of the loop without its tail, unlike the frame count of the WAV file. The
    // theme counts 2 verses because its longest loop, the drums, has two, though the other three
    // have one.
    EXPECT_EQ(theme["frames"], 96000);
    EXPECT_EQ(theme["verses"], 2);
    EXPECT_EQ(theme["loops"][0]["name"], "drums");
    EXPECT_EQ(theme["loops"][0]["role"], "drums");
    EXPECT_EQ(theme["loops"][0]["files"], nlohmann::json({"song/drums_v1.wav", "song/drums_v2.wav"}));
    // Loops are listed in the order of the recipe, not by name as the files are, so index 3 is
    // "ooh"; its choir instrument gives it the role "voice".
    EXPECT_EQ(theme["loops"][3]["role"], "voice");
}

TEST(SynthRunTest, RunsGiveTheSameBytesWhateverTheThreads) {
    QuietLog quiet;
    TempDir dir{"synth"};
    dir.Write("song.json", kSong);
    ASSERT_EQ(Synth(dir, {dir.File("song.json")}, 1, "one"), 0);
    // Eight jobs against one would show any result that depends on the order in which threads
    // finish.
    ASSERT_EQ(Synth(dir, {dir.File("song.json")}, 8, "many"), 0);
    ASSERT_EQ(Synth(dir, {dir.File("song.json")}, 8, "many"), 0);  // over its own earlier output
    const auto files = FilesUnder(dir.path / "one");
    // The lists must match before the contents are compared, or the loop below would ask for files
    // that one side lacks. They include index.json, so nothing that varies with the output folder
    // or the job count may be written into it.
    ASSERT_EQ(files, FilesUnder(dir.path / "many"));
    for (const std::string& f : files) {
        EXPECT_EQ(kit::ReadFile(dir.File("one/" + f)), kit::ReadFile(dir.File("many/" + f))) << f;
    }
}

TEST(SynthRunTest, ABadRecipeStopsTheRunBeforeAnythingIsWritten) {
    QuietLog quiet;
    TempDir dir{"synth"};
    dir.Write("music/a_good.json", kSong);
    // The bad recipe sorts after the good one. A run that wrote each recipe as soon as it was read
    // would already have put a_good's files on disk by the time it met this pitch.
    dir.Write("music/b_bad.json", Theme(R"({"name": "lead", "instrument": "lead", "verses": [{"notes": [[0, 1, "Q7"]]}]})"));
    EXPECT_EQ(Synth(dir, {dir.File("music")}), 1);
    // Verse and note numbers in messages count from 1, so the first note of the first verse is
    // "verse 1 note 1".
    EXPECT_TRUE(quiet.capture.Contains("b_bad.json: loop 'lead' verse 1 note 1: bad pitch \"Q7\""));
    EXPECT_TRUE(quiet.capture.Contains("nothing was written"));
    EXPECT_EQ(FilesUnder(dir.path / "out"), std::vector<std::string>{});
}

TEST(SynthRunTest, ThemesAreTurnedDownUntilAnyMixOfSevenStaysBelowMinusOneDb) {
    QuietLog quiet;
    TempDir dir{"synth"};
    // Eight copies of the same sub bass peak together: left alone, any seven would sum to +4.9 dBFS.
    std::string loops;
    // The copies differ only in name, so their peaks fall on the same frame. Seven equal loops add
    // 20 log10(7), about 16.9 dB: from -12 dB each that is +4.9, and to reach -1 each must come
    // down to about -17.9.
    for (int i = 0; i < 8; ++i) {
        loops += (i ? "," : "") + std::string(R"({"name": "sub)") + std::to_string(i) +
                 R"(", "instrument": "bass", "settings": {"wave": "sub"}, "verses": [{"notes": [[0, 2, "C2"]]}]})";
    }
    dir.Write("loud.json", Theme(loops));
    // At -12 and -30 dB these two can sum to no more than about -11 dB, far below the limit, so
    // this theme needs no turning down.
    dir.Write("quiet.json", Theme(R"({"name": "tick", "instrument": "hat", "verses": [{"steps": "x..."}]},
                                     {"name": "pad", "instrument": "pad", "settings": {"peak": -30}, "verses": [{"notes": [[0, 1, "C4"]]}]})"));
    ASSERT_EQ(Synth(dir, {dir.File("loud.json"), dir.File("quiet.json")}), 0);
    std::vector<std::vector<synth::Stereo>> loud;
    // WorstMix takes a list of loops, each a list of its verses; here each loop has a single
    // verse.
    for (int i = 0; i < 8; ++i) loud.push_back({*synth::ReadWav(dir.File("out/loud/sub" + std::to_string(i) + "_v1.wav"))});
    const double worst = synth::ToDb(synth::WorstMix(loud, 7).peak);
    EXPECT_LE(worst, -1.0 + 0.01);
    // The lower bound matters as much as the upper: a theme turned down further than the limit
    // asks would pass the first check and fail this one.
    EXPECT_GE(worst, -1.0 - 0.05);
    // A theme with headroom to spare is left at its levels.
    const auto tick = synth::ReadWav(dir.File("out/quiet/tick_v1.wav"));
    EXPECT_NEAR(synth::ToDb(tick->Peak()), -12.0, 0.01);
}

TEST(SynthRunTest, FilesOfLoopsThatAreGoneAreRemoved) {
    QuietLog quiet;
    TempDir dir{"synth"};
    dir.Write("song.json", kSong);
    ASSERT_EQ(Synth(dir, {dir.File("song.json")}), 0);
    dir.Write("out/song/notes.txt", "the author's own file");
    std::string renamed = kSong;
    // The quotes are part of the match, which makes it five characters long and confines the
    // change to the loop's name.
    renamed.replace(renamed.find("\"ooh\""), 5, "\"aah\"");
    dir.Write("song.json", renamed);
    ASSERT_EQ(Synth(dir, {dir.File("song.json")}), 0);
    const auto files = FilesUnder(dir.path / "out");
    EXPECT_TRUE(std::count(files.begin(), files.end(), "song/aah_v1.wav"));
    EXPECT_FALSE(std::count(files.begin(), files.end(), "song/ooh_v1.wav"));
    EXPECT_TRUE(std::count(files.begin(), files.end(), "song/notes.txt"));  // never listed, never touched
}

TEST(SynthRunTest, OneShotRecipesWriteAFileASoundListedApartFromTheThemes) {
    QuietLog quiet;
    TempDir dir{"synth"};
    dir.Write("music/song.json", kSong);
    // The length in the file follows from "seconds": 0.05 s is 2400 frames and 1.5 s is 72000,
    // with no tail added as a verse would have.
    std::string ui = synthtest::OneShots(R"(
        {"name": "tap", "seconds": 0.05, "peak": -2, "layers": [{"instrument": "mallet", "notes": [[0, 0.05, "E6"]]}]},
        {"name": "tada", "seconds": 1.5, "peak": -2, "layers": [{"instrument": "bell", "notes": [[0, 0.5, "1"], [0.5, 2, "1 3 5"]]}]})");
    dir.Write("music/ui.json", ui);
    ASSERT_EQ(Synth(dir, {dir.File("music")}), 0);
    const auto files = FilesUnder(dir.path / "out");
    EXPECT_TRUE(std::count(files.begin(), files.end(), "ui/tap.wav"));
    EXPECT_TRUE(std::count(files.begin(), files.end(), "ui/tada.wav"));
    // rfind from position 0 tests for a prefix. Exactly two files under ui/ means a sound gets one
    // plain file, with no _v1 beside it.
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.rfind("ui/", 0) == 0; }), 2);

    const auto index = nlohmann::json::parse(kit::ReadFile(dir.File("out/index.json")));
    ASSERT_EQ(index["themes"].size(), 1u) << "a one-shot recipe is no theme of the game";
    ASSERT_EQ(index["oneShots"].size(), 1u);
    EXPECT_EQ(index["oneShots"][0]["name"], "ui");
    EXPECT_EQ(index["oneShots"][0]["sounds"][1]["file"], "ui/tada.wav");
    EXPECT_EQ(index["oneShots"][0]["sounds"][1]["frames"], 72000);
    for (const auto& [name, frames] : {std::pair{"ui/tap.wav", 2400}, std::pair{"ui/tada.wav", 72000}}) {
        int rate = 0;
        const auto audio = synth::ReadWav(dir.File(std::string("out/") + name), &rate);
        ASSERT_TRUE(audio) << name;
        EXPECT_EQ(int64_t(audio->Frames()), frames) << name;
        EXPECT_EQ(rate, 48000) << name;
        EXPECT_NEAR(synth::ToDb(audio->Peak()), -2.0, 0.01) << name << ": not turned down with the themes";
    }

    // A sound renamed: the old file goes, as a loop's would.
    ui.replace(ui.find("\"tada\""), 6, "\"yay\"");
    dir.Write("music/ui.json", ui);
    ASSERT_EQ(Synth(dir, {dir.File("music")}), 0);
    const auto after = FilesUnder(dir.path / "out");
    EXPECT_TRUE(std::count(after.begin(), after.end(), "ui/yay.wav"));
    EXPECT_FALSE(std::count(after.begin(), after.end(), "ui/tada.wav"));
}

// Here the built program runs as its own process, so the command line, the exit code and the text
// on stderr are tested too, which calling RunSynth directly would pass by.
TEST(SynthRunTest, TheProgramExitsNonZeroOnAnyProblem) {
    TempDir dir{"synth"};
    dir.Write("good.json", kSong);
    dir.Write("bad.json", Theme(R"({"name": "x", "instrument": "theremin", "verses": [{"notes": [[0, 1, "C4"]]}]})"));
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    // An empty message matches any output, since finding an empty string always succeeds, so those
    // rows check the exit code alone. The --check row gives no --out and must still succeed. The
    // last row uses /proc because no folder can be made there, even by root.
    const Case cases[] = {
        {"--out " + dir.File("o1") + " " + dir.File("good.json"), 0, ""},
        {"--out " + dir.File("o2") + " " + dir.File("bad.json"), 1, "bad.json: loop 'x': unknown instrument \"theremin\""},
        {"--out " + dir.File("o3") + " " + dir.File("missing.json"), 1, dir.File("missing.json") + ": no such recipe file or folder"},
        {dir.File("good.json"), 1, "--out"},
        {"--check " + dir.File("good.json"), 0, ""},
        {"--out /proc/quiv-synth-cannot " + dir.File("good.json"), 1, "/proc/quiv-synth-cannot"},
    };
    for (const Case& c : cases) {
        const kit::Ran run = kit::Run(kit::Command("quiv-synth", c.args));
        EXPECT_EQ(run.exitCode, c.code) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
    }
    // A refused recipe must not leave even an empty output folder behind, which the list from
    // FilesUnder could not tell apart from a missing one.
    EXPECT_FALSE(fs::exists(dir.path / "o2"));
    EXPECT_TRUE(fs::exists(dir.path / "o1" / "index.json"));
}

}  // namespace
