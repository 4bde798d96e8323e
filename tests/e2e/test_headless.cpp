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

class HeadlessTest : public ::testing::Test {
protected:
    QuivRun Quiv(const std::string& script) { return e2e::RunQuiv(dir.path, script, "--headless"); }
    kit::TempDir dir{"e2e"};
};

TEST_F(HeadlessTest, EveryCommandAnswersOneJsonLine) {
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
    EXPECT_EQ(prefs["Name"], "two words");
    EXPECT_TRUE(run.answers[16]["lines"].is_array());
}

TEST_F(HeadlessTest, BadCommandsAnswerAnErrorAndTheHostGoesOn) {
    const QuivRun run = Quiv(
        "fly away\n"
        "step -1\n"
        "step many\n"
        "wait\n"
        "tap 1\n"
        "tap 1e300 1e300\n"
        "drag 0 0 1e300 0\n"
        "pointer sideways 1 1\n"
        "drag 1 2 3\n"
        "click No/Such/Object\n"
        "inspect\n"
        "prefs set K int 1.5\n"
        "prefs set K bool 1\n"
        "log x\n"
        "step\n");
    ASSERT_EQ(run.answers.size(), 15u) << run.raw;
    for (size_t i = 0; i + 1 < run.answers.size(); ++i) {
        EXPECT_EQ(run.answers[i]["ok"], false) << i << ": " << run.answers[i].dump();
        EXPECT_TRUE(run.answers[i]["error"].is_string() && !run.answers[i]["error"].get<std::string>().empty());
    }
    EXPECT_EQ(run.answers.back()["ok"], true);
}

TEST_F(HeadlessTest, PreferencesSurviveARestart) {
    Quiv("prefs set Coin int 40\nquit\n");
    const QuivRun second = Quiv("prefs\n");
    ASSERT_EQ(second.answers.size(), 1u) << second.raw;
    EXPECT_EQ(second.answers[0]["prefs"]["Coin"], 40);
}

TEST_F(HeadlessTest, OptionErrorsNameTheProblemAndExitWithTwo) {
    const std::pair<const char*, const char*> cases[] = {
        {"--screen 12by3", "--screen"},
        {"--no-such-option", "--no-such-option"},
        {"--seed many", "--seed"},
    };
    for (const auto& [options, named] : cases) {
        const kit::Ran run = kit::Run(kit::Command("quiv", std::string("--headless ") + options));
        EXPECT_EQ(run.exitCode, 2) << options;
        const std::string out = run.out + run.err;
        EXPECT_NE(out.find(named), std::string::npos) << options << ": " << out;
    }
}

TEST_F(HeadlessTest, ARecordingSaysTheSampleItStartsAt) {
    const fs::path wav = dir / "mix.wav";
    const QuivRun run = Quiv("wait 0.5\naudio\nrecord start " + wav.string() + "\nstep 6\nrecord stop\nquit\n");
    ASSERT_EQ(run.answers.size(), 6u) << run.raw;
    EXPECT_EQ(run.answers[2]["firstFrame"], run.answers[1]["framesRendered"]) << run.raw;
    const auto clip = engine::AudioClip::Load(wav.string());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frames(), 6 * 800) << "six 60 Hz frames, from that sample on";
}

}  // namespace
