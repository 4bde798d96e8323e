// Damaged JSON records and preference files: refused with a reason, or read
// into values that are all usable and save back unchanged.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/JsonRecord.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "tests/RobustnessKit.h"

namespace {
namespace fs = std::filesystem;

struct Inner {
    std::string Label;
    float Weight = 0;
    QUIV_RECORD(Inner, Label, Weight)
};
struct Sample {
    int Count = 0;
    int64_t Big = 0;
    bool On = false;
    float Gain = 0;
    double Exact = 0;
    std::string Name;
    std::vector<int> Levels;
    std::map<std::string, int> Scores;
    std::vector<Inner> Items;
    QUIV_RECORD(Sample, Count, Big, On, Gain, Exact, Name, Levels, Scores, Items)
};

Sample Valid() {
    Sample s;
    s.Count = 7;
    s.Big = 1LL << 40;
    s.On = true;
    s.Gain = 0.25f;
    s.Exact = 1.0 / 3;
    s.Name = "player";
    s.Levels = {1, 2, 3};
    s.Scores = {{"a", 1}, {"b", 2}};
    s.Items = {{"hat", 1.5f}, {"cap", -2}};
    return s;
}

TEST(JsonRecordRobustnessTest, ADamagedRecordIsRefusedWithAReasonOrReadsIntoUsableValues) {
    const std::string valid = engine::ToJson(Valid());
    std::vector<robust::Damaged> cases = robust::DamagedTexts(valid, 31);
    for (auto& c : robust::DamagedJson(robust::Json::parse(valid), 32)) cases.push_back(std::move(c));
    for (const robust::Damaged& c : cases) {
        Sample out = Valid();
        out.Count = -99;  // a refused text leaves this alone
        std::vector<std::string> problems;
        if (!engine::FromJson(c.text, out, &problems)) {
            EXPECT_EQ(out.Count, -99) << c.what;
            ASSERT_EQ(problems.size(), 1u) << c.what;
            EXPECT_TRUE(problems[0].starts_with("not valid JSON") || problems[0].starts_with("not a JSON object"))
                << c.what << ": " << problems[0];
            continue;
        }
        EXPECT_TRUE(std::isfinite(out.Gain) && std::isfinite(out.Exact)) << c.what;
        for (const Inner& i : out.Items) EXPECT_TRUE(std::isfinite(i.Weight)) << c.what;
        // What was read writes out and reads back the same.
        const std::string text = engine::ToJson(out);
        Sample back;
        ASSERT_TRUE(engine::FromJson(text, back)) << c.what;
        EXPECT_EQ(engine::ToJson(back), text) << c.what;
    }
}

class PrefStoreRobustnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        std::string templ = (fs::temp_directory_path() / "quiv-prefs-robust-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
        engine::Log::SetEcho(true);
    }
    fs::path dir;
};

TEST_F(PrefStoreRobustnessTest, ADamagedFileIsMovedAsideByNameOrReadsIntoValuesThatSaveBack) {
    std::string valid;
    {
        engine::PrefStore s;
        s.Load(dir.string());
        s.SetInt("LoginDay", 3);
        s.SetInt("Low", -2147483647 - 1);
        s.SetFloat("Volume", 0.75f);
        s.SetFloat("Odd", std::numeric_limits<float>::infinity());
        s.SetString("LastLogin", "12/23/2026 12:00:00 AM");
        s.SetString("com.quiv.game.gamedata", R"({"Coin":5,"Levels":[1,2]})");
        ASSERT_TRUE(s.Save());
        std::ifstream in(dir / "prefs.json", std::ios::binary);
        valid.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<robust::Damaged> cases = robust::DamagedTexts(valid, 33);
    for (auto& c : robust::DamagedJson(robust::Json::parse(valid), 34)) cases.push_back(std::move(c));
    const std::string path = (dir / "prefs.json").string();
    for (const robust::Damaged& c : cases) {
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        std::ofstream(path, std::ios::binary) << c.text;
        engine::LogCapture log;
        engine::PrefStore s;
        if (!s.Load(dir.string())) {
            EXPECT_EQ(s.Size(), 0u) << c.what;
            ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u) << c.what;
            EXPECT_TRUE(log.Lines().back().text.starts_with("preference file " + path + " is unreadable")) << c.what;
            EXPECT_FALSE(fs::exists(path)) << c.what << ": moved aside";
            continue;
        }
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << c.what;
        for (const auto& line : log.Lines()) EXPECT_TRUE(line.text.starts_with("preference file " + path)) << line.text;
        // What was read is a store like any other: it saves and loads back the same.
        const auto before = s.ToTypedJson();
        s.SetInt("touched", 1);
        ASSERT_TRUE(s.Save()) << c.what;
        engine::PrefStore again;
        ASSERT_TRUE(again.Load(dir.string())) << c.what;
        again.DeleteKey("touched");
        EXPECT_EQ(again.ToTypedJson(), before) << c.what;
    }
}

}  // namespace
