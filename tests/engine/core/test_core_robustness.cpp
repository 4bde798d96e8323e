// Damaged JSON records: refused with a reason, or read into values that are
// all usable and save back unchanged. (Damaged preference files: test_prefstore.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/JsonRecord.h"
#include "engine/core/Log.h"
#include "tests/kit/Damaged.h"

namespace {

// Nested in Sample's Items, so damage can also land inside a list of records and not just on
// top-level members.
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

// Every member gets a value other than its constructed one, so losing any of them changes the
// text. Big is 2^40, which does not fit in 32 bits.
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
    // Two sources of damage are joined: one works on the text itself, the other on the parsed
    // value.
    std::vector<robust::Damaged> cases = robust::DamagedTexts(valid, 31);
    for (auto& c : robust::DamagedJson(robust::Json::parse(valid), 32)) cases.push_back(std::move(c));
    robust::Sweep(cases, [&](const robust::Damaged& c, robust::Tally& tally) {
        Sample out = Valid();
        out.Count = -99;  // a refused text leaves this alone
        std::vector<std::string> problems;
        const bool read = engine::FromJson(c.text, out, &problems);
        // Counted before the early return below, so that refused cases reach the tally too.
        tally.Count(read);
        if (!read) {
            EXPECT_EQ(out.Count, -99);
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_TRUE(problems[0].starts_with("not valid JSON") || problems[0].starts_with("not a JSON object"))
                << problems[0];
            return;
        }
        // A NaN or infinity would be written as null and then read back as a missing member, so
        // the value would be lost on the next save.
        EXPECT_TRUE(std::isfinite(out.Gain) && std::isfinite(out.Exact));
        for (const Inner& i : out.Items) EXPECT_TRUE(std::isfinite(i.Weight));
        // What was read writes out and reads back the same.
        const std::string text = engine::ToJson(out);
        // Starts from constructed values, not from Valid(), so a member missing from the text
        // cannot be hidden by a matching old value.
        Sample back;
        ASSERT_TRUE(engine::FromJson(text, back));
        EXPECT_EQ(engine::ToJson(back), text);
    });
}

}  // namespace
