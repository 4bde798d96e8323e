/*
 * Pins down how records declared with QUIV_RECORD turn into JSON text and back. Tests of writing
 * compare texts; tests of reading feed small texts to engine::FromJson and look at the record, the
 * return value and the list of problems. Two kinds of trouble are kept apart: text that is not a
 * JSON object returns false and leaves the record alone, while a wrong member or element inside an
 * object returns true, adds a problem, and is replaced by its constructed value or left out.
 * engine::ToJsonValue and engine::FromJsonValue do the same work on single values.
 */
#include "engine/core/JsonRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "engine/core/Random.h"
#include "tests/kit/QuietLog.h"

namespace {

// Written and read as its integer value, so Kind::Weapon appears in the text as 1. Renumbering
// would change what saved text means.
enum class Kind { Skin = 0, Weapon = 1, Deco = 2 };

// The constructed values are neither 0 nor empty, so a member that kept its default can be told
// from one that was merely zeroed.
struct Item {
    int Count = 1;
    std::string Label = "none";
    QUIV_RECORD(Item, Count, Label)
};

// Members on purpose not in alphabetical order: the text follows declaration order.
struct Everything {
    int Zeta = 1;
    bool Flag = false;
    int64_t Big = 0;
    float Ratio = 0.5f;
    double Precise = 0.25;
    std::string Name = "n";
    Kind Type = Kind::Weapon;
    // Not empty when constructed, so the tests can tell a list that was replaced by the text from
    // one that was added to or never touched.
    std::vector<int> ListLevel{1};
    std::vector<std::string> Words;
    std::map<std::string, int> Scores;
    Item Inner;
    std::vector<Item> Items;
    QUIV_RECORD(Everything, Zeta, Flag, Big, Ratio, Precise, Name, Type, ListLevel, Words, Scores, Inner, Items)
};

// Has no default values, unlike the other records here. It is filled by brace initialization,
// which also shows that QUIV_RECORD leaves the struct an aggregate.
struct GameStats {
    int GamePlayCount;
    int TotalScore;
    QUIV_RECORD(GameStats, GamePlayCount, TotalScore)
};

// The smallest case of the macro: no members at all still makes a valid record, written as {}.
struct Empty {
    QUIV_RECORD(Empty)
};

TEST(JsonRecordTest, WritesCompactTextInDeclarationOrder) {
    EXPECT_EQ(engine::ToJson(Everything{}),
              R"({"Zeta":1,"Flag":false,"Big":0,"Ratio":0.5,"Precise":0.25,"Name":"n","Type":1,"ListLevel":[1],)"
              R"("Words":[],"Scores":{},"Inner":{"Count":1,"Label":"none"},"Items":[]})");
    EXPECT_EQ(engine::ToJson(GameStats{3, 40}), R"({"GamePlayCount":3,"TotalScore":40})");
    EXPECT_EQ(engine::ToJson(Empty{}), "{}");
}

TEST(JsonRecordTest, RoundTripKeepsEveryValue) {
    Everything e;
    e.Zeta = -7;
    e.Flag = true;
    // The lowest int64_t, at the very edge of the range a reader has to accept.
    e.Big = std::numeric_limits<int64_t>::min();
    e.Ratio = 0.1f;
    e.Precise = 1.0 / 3.0;
    // Mixes multi-byte UTF-8 with a quote, a backslash and a newline, which JSON requires to be
    // escaped.
    e.Name = "日本語 \"quoted\" \\ \n";
    e.Type = Kind::Deco;
    e.ListLevel = {1, 2, 3};
    e.Words = {"a", ""};
    e.Scores = {{"x", 1}, {"y", -2}};
    e.Inner = {5, "inner"};
    e.Items = {{1, "a"}, {2, "b"}};
    const std::string text = engine::ToJson(e);

    Everything back;
    back.ListLevel.clear();
    ASSERT_TRUE(engine::FromJson(text, back));
    EXPECT_EQ(engine::ToJson(back), text);
    // Equal texts alone would miss a loss in writing: had ToJson cut digits off, both texts would
    // be cut alike. These lines compare with the original values instead.
    EXPECT_EQ(back.Big, e.Big);
    EXPECT_EQ(back.Ratio, 0.1f);
    EXPECT_EQ(back.Precise, 1.0 / 3.0);
    EXPECT_EQ(back.Name, e.Name);
    EXPECT_EQ(back.Type, Kind::Deco);
    EXPECT_EQ(back.Items.size(), 2u);
    EXPECT_EQ(back.Items[1].Label, "b");
}

TEST(JsonRecordTest, FloatsUseTheirShortestTextAndReadBackExactly) {
    struct Case {
        float value;
        const char* text;
    };
    // Covers the edges: 1.0 keeps its ".0" and so stays a floating-point number in JSON, -0.0
    // keeps its sign, and the largest float, the smallest subnormal and 2^24 get no needless
    // digits.
    for (const Case c : std::vector<Case>{{0.1f, "0.1"},
                                          {1.0f, "1.0"},
                                          {-0.0f, "-0.0"},
                                          {3.4028235e38f, "3.4028235e+38"},
                                          {1e-45f, "1e-45"},
                                          {16777216.0f, "16777216.0"}}) {
        EXPECT_EQ(engine::ToJsonValue(c.value).dump(), c.text);
    }
    // Any float, not only the tidy ones, reads back bit for bit.
    // Its shortest text 7.038531e-26 read as a double rounds to the next float up.
    const float doubleRounds = std::bit_cast<float>(0x15ae43fdu);
    engine::Random r(17);
    int wrong = 0;
    // The first pass takes the known hard value. The others turn 32 random bits into a float,
    // which reaches subnormals and extreme exponents that a random number between two limits would
    // hardly hit.
    for (int i = 0; i < 50000; ++i) {
        const float f = i == 0 ? doubleRounds : std::bit_cast<float>(r.NextU32());
        // Bit patterns of NaN and infinity have no JSON number; they are checked separately below.
        if (!std::isfinite(f)) continue;
        float back = 0;
        const auto j = nlohmann::ordered_json::parse(engine::ToJsonValue(f).dump());
        // Compares bits because == would accept 0.0 for -0.0. Misses are counted, so a broken
        // conversion gives one failure and not thousands.
        wrong += !engine::FromJsonValue(j, back) || std::bit_cast<uint32_t>(back) != std::bit_cast<uint32_t>(f);
    }
    EXPECT_EQ(wrong, 0);
    // JSON has no NaN or infinity: written as null, read as missing.
    Everything e;
    e.Ratio = std::numeric_limits<float>::infinity();
    e.Precise = std::numeric_limits<double>::quiet_NaN();
    const std::string text = engine::ToJson(e);
    EXPECT_NE(text.find(R"("Ratio":null,"Precise":null)"), std::string::npos) << text;
    Everything back;
    ASSERT_TRUE(engine::FromJson(text, back));
    // The null reads as a missing member, so the constructed 0.5 comes back and not infinity.
    EXPECT_EQ(back.Ratio, 0.5f);
    EXPECT_EQ(back.Precise, 0.25);
}

TEST(JsonRecordTest, ReadingMatchesByNameAndKeepsConstructedValues) {
    Everything e;
    std::vector<std::string> problems;
    // Leaves most members out and adds an unknown one with nested content. Neither counts as a
    // problem, so text with more or fewer members than the record still reads without complaint.
    ASSERT_TRUE(engine::FromJson(R"({"Name":"x","Unknown":[1,{"deep":true}],"Zeta":9,"Inner":{"Label":"l"}})", e, &problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(e.Zeta, 9);
    EXPECT_EQ(e.Name, "x");
    EXPECT_EQ(e.Inner.Label, "l");
    EXPECT_EQ(e.Inner.Count, 1) << "a nested record reads member by member";
    EXPECT_EQ(e.ListLevel, std::vector<int>{1});
    EXPECT_EQ(e.Ratio, 0.5f);

    // The result is a fresh record: what `out` held before does not leak into it.
    Everything reused;
    reused.Zeta = 100;
    reused.Words = {"old"};
    // With no members in the text, each one has to come from a newly constructed record: Zeta goes
    // from 100 back to 1, and Words becomes empty.
    ASSERT_TRUE(engine::FromJson("{}", reused));
    EXPECT_EQ(reused.Zeta, 1);
    EXPECT_TRUE(reused.Words.empty());
}

// A list or map keeps its good elements: only the bad one is left out (and named).
TEST(JsonRecordTest, ABadElementOfAListOrMapIsLeftOutAndTheRestKept) {
    struct Case {
        const char* text;
        const char* problemPath;
        const char* kept;  // the member as read
    };
    // The index in a problem is the position in the text, not in the result. In [1,"x",3] the bad
    // element is named ListLevel[1], while 3 moves up to index 1 of the list that was read. In the
    // last case the kept element also gets its missing Label, "none".
    const std::vector<Case> cases{
        {R"({"ListLevel":[1,"x",3]})", "ListLevel[1]: expected an integer", R"("ListLevel":[1,3])"},
        {R"({"Words":[null,"w"]})", "Words[0]: expected a string", R"("Words":["w"])"},
        {R"({"Scores":{"a":1,"b":"x"}})", "Scores[\"b\"]: expected an integer", R"("Scores":{"a":1})"},
        {R"({"Items":[{"Count":1},7]})", "Items[1]: expected an object", R"("Items":[{"Count":1,"Label":"none"}])"},
    };
    for (const Case& c : cases) {
        Everything e;
        std::vector<std::string> problems;
        ASSERT_TRUE(engine::FromJson(c.text, e, &problems)) << c.text;
        EXPECT_NE(engine::ToJson(e).find(c.kept), std::string::npos) << c.text << " -> " << engine::ToJson(e);
        // Exactly one problem: the good neighbours must not be reported along with the bad
        // element.
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_NE(problems[0].find(c.problemPath), std::string::npos) << problems[0];
    }
}

TEST(JsonRecordTest, MemberOfTheWrongTypeIsMissing) {
    struct Case {
        const char* text;
        const char* problemPath;
    };
    // Nothing is converted: 3.0 is no integer, 1 is no boolean and "0.5" is no number. The range
    // cases lie just outside their types: 3000000000 is above the int limit 2147483647,
    // 18446744073709551615 is 2^64-1 and too big for int64_t, and 1e39 is above the largest float,
    // about 3.4e38.
    const std::vector<Case> cases{
        {R"({"Zeta":3.0})", "Zeta: expected an integer"},
        {R"({"Zeta":"3"})", "Zeta: expected an integer, found a string"},
        {R"({"Zeta":true})", "Zeta: expected an integer"},
        {R"({"Zeta":null})", "Zeta: expected an integer, found null"},
        {R"({"Zeta":3000000000})", "Zeta: expected an integer in range"},
        {R"({"Zeta":-3000000000})", "Zeta: expected an integer in range"},
        {R"({"Big":18446744073709551615})", "Big: expected an integer in range"},
        {R"({"Flag":1})", "Flag: expected a boolean"},
        {R"({"Flag":"true"})", "Flag: expected a boolean"},
        {R"({"Ratio":"0.5"})", "Ratio: expected a number"},
        {R"({"Ratio":1e39})", "Ratio: expected a number in range"},
        {R"({"Name":5})", "Name: expected a string"},
        {R"({"Type":1.5})", "Type: expected an integer"},
        {R"({"ListLevel":{"0":1}})", "ListLevel: expected an array"},
        {R"({"ListLevel":5})", "ListLevel: expected an array"},
        {R"({"Words":[null]})", "Words[0]: expected a string"},
        {R"({"Scores":[1]})", "Scores: expected an object"},
        {R"({"Inner":5})", "Inner: expected an object"},
    };
    // One text serves all cases, since a member that cannot be read keeps its constructed value.
    // For {"Words":[null]} the list is read but loses its one element, which leaves it empty, the
    // same as its default.
    const std::string defaults = engine::ToJson(Everything{});
    for (const Case& c : cases) {
        Everything e;
        std::vector<std::string> problems;
        ASSERT_TRUE(engine::FromJson(c.text, e, &problems)) << c.text;
        EXPECT_EQ(engine::ToJson(e), defaults) << c.text;
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_NE(problems[0].find(c.problemPath), std::string::npos) << problems[0];
    }

    // A wrong member does not stop the others, at any depth.
    Everything e;
    std::vector<std::string> problems;
    // Two faults at different depths, with good members beside both. Each fault costs just its own
    // member, and the element of Items is kept with Count at its constructed 1.
    ASSERT_TRUE(engine::FromJson(R"({"Zeta":"no","Name":"yes","Items":[{"Count":"bad","Label":"kept"}]})", e, &problems));
    EXPECT_EQ(e.Zeta, 1);
    EXPECT_EQ(e.Name, "yes");
    // Stops here if the element was dropped, because the next lines index into the list.
    ASSERT_EQ(e.Items.size(), 1u);
    EXPECT_EQ(e.Items[0].Count, 1);
    EXPECT_EQ(e.Items[0].Label, "kept");
    EXPECT_EQ(problems.size(), 2u);
    EXPECT_NE(problems.back().find("Items[0].Count"), std::string::npos) << problems.back();
}

TEST(JsonRecordTest, TextThatIsNotAnObjectLeavesTheRecordUnchanged) {
    // Mixes broken syntax, such as a trailing comma or text after the object, with valid JSON of
    // the wrong shape, such as [1], 5 and null. Both end the same way: false, one problem and the
    // record untouched.
    for (const char* text : {"", "{", "{\"Zeta\":}", "[1]", "5", "null", "\"x\"", "{} x", "{\"Zeta\":1,}",
                             "\xff", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["}) {
        Everything e;
        e.Zeta = 42;
        std::vector<std::string> problems;
        EXPECT_FALSE(engine::FromJson(text, e, &problems)) << text;
        EXPECT_EQ(e.Zeta, 42);
        EXPECT_EQ(problems.size(), 1u);
    }
    // A hostile depth is parsed without recursion and rejected by shape.
    Everything e;
    // The brackets balance, so this is valid JSON and syntax alone cannot refuse it. The call also
    // leaves out the list of problems, which is optional.
    EXPECT_FALSE(engine::FromJson(std::string(100000, '[') + std::string(100000, ']'), e));
}

// Reads parts of a document that is already parsed, so a record or a list of records can sit under
// any key. Missing members still get their constructed values, as Label does in the first read and
// Count in the second.
TEST(JsonRecordTest, FromJsonValueNests) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(R"({"save":{"Count":4},"list":[{"Label":"a"}]})");
    Item item;
    ASSERT_TRUE(engine::FromJsonValue(j["save"], item));
    EXPECT_EQ(item.Count, 4);
    EXPECT_EQ(item.Label, "none");
    std::vector<Item> list;
    ASSERT_TRUE(engine::FromJsonValue(j["list"], list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Count, 1);
    int wrong = 8;
    // An array does not fit an int. The call returns false and the 8 must survive, so a caller can
    // set a fallback before reading.
    EXPECT_FALSE(engine::FromJsonValue(j["list"], wrong));
    EXPECT_EQ(wrong, 8);
    EXPECT_EQ(engine::ToJsonValue(list).dump(), R"([{"Count":1,"Label":"a"}])");
}

TEST(JsonRecordTest, TextThatIsNotUtf8IsWrittenWithReplacementAndAWarning) {
    kit::QuietLog quiet;
    // 0xFF never occurs in valid UTF-8. The space after it also ends the hex escape; a "b"
    // directly behind it would be taken as a further hex digit.
    Item item{1, "bad \xff byte"};
    // The bad byte becomes U+FFFD, whose UTF-8 bytes are EF BF BD, and the text around it stays.
    // Writing goes on with a warning, so one bad string does not cost the whole record.
    EXPECT_EQ(engine::ToJson(item), "{\"Count\":1,\"Label\":\"bad \xEF\xBF\xBD byte\"}");
    EXPECT_EQ(quiet.capture.Count(engine::LogLevel::Warning), 1u);
}

}  // namespace
