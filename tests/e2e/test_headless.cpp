// The headless host as a player of the protocol sees it: the real binary, a script, its answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/AudioClip.h"
#include "tests/e2e/QuivProcess.h"

namespace {
namespace fs = std::filesystem;
using e2e::QuivRun;
using nlohmann::json;

// Feeds command scripts to the headless binary and checks the JSON that comes back. The fixture
// owns a temporary folder and its helper starts a new process in it on each call, so runs within
// one test see what earlier ones saved, while tests share nothing. Answers are matched to commands
// by position, which is why scripts and indices must be changed together. The option test goes
// round the helper, because there the command line itself is what must be refused.
class HeadlessTest : public ::testing::Test {
protected:
    QuivRun Quiv(const std::string& script) { return e2e::RunQuiv(dir.path, script, "--headless"); }
    kit::TempDir dir{"e2e"};
};

TEST_F(HeadlessTest, EveryCommandAnswersOneJsonLine) {
    // Of these 21 lines, the comment and the blank line give no answer and the step after quit is
    // not run, which leaves 18 answers. The plain prefs is number 14 and log is number 16.
    const QuivRun run = Quiv(
        "step\n"
        "step 59\n"
        "wait 0.5\n"
        "# a comment answers nothing\n"
        "\n"
        "tree\n"
        "inspect DontDestroyController\n"
        "pointer down 10 10\n"
        "pointer move 20 20\n"
        "pointer up 20 20\n"
        "tap 5 5\n"
        "drag 0 0 100 100 0.1\n"
        "key Escape\n"
        "prefs set Coin int 12\n"
        "prefs set Volume float 0.5\n"
        "prefs set Name string two words\n"
        "prefs\n"
        "prefs save\n"
        "log 5\n"
        "quit\n"
        "step\n");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.answers.size(), 18u) << run.raw;
    for (const json& a : run.answers) {
        ASSERT_TRUE(a.is_object()) << run.raw;
        EXPECT_EQ(a["ok"], true) << a.dump();
    }
    // Frames add up across commands at 60 a second: 1, then 59 more make 60 at time 1.0, and
    // waiting 0.5 s adds 30 to reach 90.
    EXPECT_EQ(run.answers[0]["frame"], 1);
    EXPECT_EQ(run.answers[1]["frame"], 60);
    EXPECT_DOUBLE_EQ(run.answers[1]["time"].get<double>(), 1.0);
    EXPECT_EQ(run.answers[2]["frame"], 90);
    const json& objects = run.answers[3]["objects"];
    ASSERT_TRUE(objects.is_array());
    ASSERT_FALSE(objects.empty());
    for (const char* key : {"path", "name", "tag", "active", "rect", "components"}) EXPECT_TRUE(objects[0].contains(key)) << key;
    EXPECT_TRUE(run.answers[4]["components"].is_array());
    const json& prefs = run.answers[14]["prefs"];
    EXPECT_EQ(prefs["Coin"], 12);
    EXPECT_DOUBLE_EQ(prefs["Volume"].get<double>(), 0.5);
    // A string value runs to the end of its line, spaces included.
    EXPECT_EQ(prefs["Name"], "two words");
    EXPECT_TRUE(run.answers[16]["lines"].is_array());
}

// Each refusal in its own words, and the host goes on after every one.
TEST_F(HeadlessTest, BadCommandsAnswerTheirOwnErrorAndTheHostGoesOn) {
    struct Case {
        const char* command;
        std::string error;
    };
    const std::string wav = dir.File("take.wav");
    // Each row must fail and leave no state behind. In particular no row may start a recording, or
    // "record stop" would succeed and the start after the table would be refused. Rows for one
    // command differ in what is wrong: a duration of "soon" is not a number, while -1 and 601 are
    // numbers outside the range, and the two get different messages.
    const Case cases[] = {
        {"fly away", "unknown command \"fly\""},
        {"step -1", "step wants a whole number of frames, not \"-1\""},
        {"step many", "step wants a whole number of frames, not \"many\""},
        {"step 1.5", "step wants a whole number of frames, not \"1.5\""},
        {"step 2e9", "step wants a whole number of frames, not \"2e9\""},
        {"wait", "wait wants a number of seconds, like \"wait 1.5\""},
        {"wait -0.5", "wait wants a number of seconds, like \"wait 1.5\""},
        {"wait 2e6", "wait wants a number of seconds, like \"wait 1.5\""},
        {"wait nan", "wait wants a number of seconds, like \"wait 1.5\""},
        {"inspect", "inspect wants one component type name, like \"inspect BeatController\""},
        {"inspect A B", "inspect wants one component type name, like \"inspect BeatController\""},
        {"pointer sideways 1 1", "pointer wants down|move|up X Y"},
        {"pointer down 1", "pointer wants down|move|up X Y"},
        {"pointer down 2e6 0", "pointer wants X and Y in screen pixels (at most 1e6 either way)"},
        {"tap 1", "tap wants X Y in screen pixels (at most 1e6 either way)"},
        {"tap 1e300 1e300", "tap wants X Y in screen pixels (at most 1e6 either way)"},
        {"drag 1 2 3", "drag wants X1 Y1 X2 Y2 [SECONDS]"},
        {"drag 0 0 1e300 0", "drag wants screen pixels (at most 1e6 either way) and seconds, not \"1e300\""},
        {"drag 0 0 1 1 soon", "drag wants screen pixels (at most 1e6 either way) and seconds, not \"soon\""},
        {"drag 0 0 1 1 -1", "drag wants a duration from 0 to 600 seconds"},
        {"drag 0 0 1 1 601", "drag wants a duration from 0 to 600 seconds"},
        {"click", "click wants the path of an object"},
        {"click No/Such/Object", "no object at \"No/Such/Object\""},
        {"click Services", "\"Services\" has no place on screen"},
        {"key", "key wants one key name, like \"key escape\""},
        {"key a b", "key wants one key name, like \"key escape\""},
        {"prefs load", "prefs wants nothing, \"save\", or \"set KEY int|float|string VALUE\""},
        {"prefs set K", "prefs wants nothing, \"save\", or \"set KEY int|float|string VALUE\""},
        {"prefs set K int 1.5", "not a whole number: \"1.5\""},
        {"prefs set K int 3000000000", "out of the int range (-2147483648 to 2147483647): \"3000000000\""},
        {"prefs set K float many", "not a number: \"many\""},
        {"prefs set K bool 1", "prefs set wants the type int, float or string, not \"bool\""},
        {"log x", "log wants a whole number of lines"},
        {"log -3", "log wants a whole number of lines"},
        {"record", "record wants \"start FILE.wav\", \"raw FILE.wav\" or \"stop\""},
        {"record pause", "record wants \"start FILE.wav\", \"raw FILE.wav\" or \"stop\""},
        {"record stop", "no recording is running"},
        {"record start /nonexistent-folder/take.wav", "cannot write /nonexistent-folder/take.wav"},
    };
    std::string script;
    // The step after each bad command proves the host still works. Row i therefore answers at 2 *
    // i and its step at 2 * i + 1: row 3 is answers 6 and 7.
    for (const Case& c : cases) script += std::string(c.command) + "\nstep\n";
    // A second start while one runs is refused, and the first goes on to its stop.
    script += "record start " + wav + "\nrecord start " + wav + "\nrecord stop\n";
    const QuivRun run = Quiv(script);
    const size_t n = std::size(cases);
    // Two answers for each row, plus three for the recording commands at the end, which sit at 2 *
    // n, 2 * n + 1 and 2 * n + 2.
    ASSERT_EQ(run.answers.size(), 2 * n + 3) << run.raw;
    for (size_t i = 0; i < n; ++i) {
        const json& refusal = run.answers[2 * i];
        // The whole object is compared, so a refusal may carry no field besides ok and error, and
        // the wording must match to the letter.
        EXPECT_EQ(refusal, json({{"ok", false}, {"error", cases[i].error}})) << cases[i].command;
        EXPECT_EQ(run.answers[2 * i + 1]["ok"], true) << "the step after \"" << cases[i].command << "\"";
    }
    EXPECT_EQ(run.answers[2 * n]["ok"], true);
    EXPECT_EQ(run.answers[2 * n + 1], json({{"ok", false}, {"error", "a recording is already running; stop it first"}}));
    // The stop succeeds only if the refused second start left the first recording running.
    EXPECT_EQ(run.answers[2 * n + 2]["ok"], true);
}

TEST_F(HeadlessTest, PreferencesSurviveARestart) {
    // There is no "prefs save" here, so the value has to be stored without being asked for. Both
    // runs use the fixture's folder, which is how the second one finds it.
    Quiv("prefs set Coin int 40\nquit\n");
    const QuivRun second = Quiv("prefs\n");
    ASSERT_EQ(second.answers.size(), 1u) << second.raw;
    EXPECT_EQ(second.answers[0]["prefs"]["Coin"], 40);
}

TEST_F(HeadlessTest, OptionErrorsNameTheProblemAndExitWithTwo) {
    // Each pair holds the options and the text the message must contain, so a user can tell which
    // option was wrong.
    const std::pair<const char*, const char*> cases[] = {
        {"--screen 12by3", "--screen"},
        {"--no-such-option", "--no-such-option"},
        {"--seed many", "--seed"},
    };
    for (const auto& [options, named] : cases) {
        // No script is passed, as the program must give up on its options before it would read any
        // command.
        const kit::Ran run = kit::Run(kit::Command("quiv", std::string("--headless ") + options));
        EXPECT_EQ(run.exitCode, 2) << options;
        // Both streams are searched, so the test does not fix which one carries the message.
        const std::string out = run.out + run.err;
        EXPECT_NE(out.find(named), std::string::npos) << options << ": " << out;
    }
}

TEST_F(HeadlessTest, ARecordingSaysTheSampleItStartsAt) {
    const fs::path wav = dir / "mix.wav";
    // The audio command comes directly before record start with no frame stepped between, so the
    // count of frames rendered so far is also the position of the first recorded sample. A step
    // between the two would set them 800 apart.
    const QuivRun run = Quiv("wait 0.5\naudio\nrecord start " + wav.string() + "\nstep 6\nrecord stop\nquit\n");
    ASSERT_EQ(run.answers.size(), 6u) << run.raw;
    EXPECT_EQ(run.answers[2]["firstFrame"], run.answers[1]["framesRendered"]) << run.raw;
    const auto clip = engine::AudioClip::Load(wav.string());
    ASSERT_TRUE(clip);
    // At 800 samples a step this is exactly 4800 frames: the file may neither lose the last step
    // nor be padded after the stop.
    EXPECT_EQ(clip->Frames(), 6 * 800) << "six 60 Hz frames, from that sample on";
}

}  // namespace
