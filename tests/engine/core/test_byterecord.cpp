// Records as bytes: a round trip keeps every member, and damaged or foreign
// bytes are refused with a reason, never read into a record.
#include "engine/core/ByteRecord.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct Inner {
    float Gain = 1;
    std::vector<std::string> Tags;
    QUIV_RECORD(Inner, Gain, Tags)
};

// Covers the kinds of member a record can meet here: integers of two widths, a flag, a floating
// value, text, a list, a map and a record inside a record.
struct Sample {
    int Count = 0;
    int64_t Big = 0;
    bool On = false;
    double Ratio = 0;
    std::string Name;
    std::vector<int> Levels;
    std::map<std::string, int> Scores;
    Inner Nested;
    QUIV_RECORD(Sample, Count, Big, On, Ratio, Name, Levels, Scores, Nested)
};

// Each member gets a value unlike its default, so one lost on the way shows up as a difference.
// Big needs more than 32 bits, Name is not ASCII, Tags holds an empty string, and the fractions
// are exact in binary.
Sample Filled() {
    Sample s;
    s.Count = -7;
    s.Big = 1LL << 40;
    s.On = true;
    s.Ratio = 0.125;
    s.Name = "混音 mix";
    s.Levels = {3, 1, 4, 1, 5};
    s.Scores = {{"pop", 10}, {"electro", 20}};
    s.Nested.Gain = 0.5f;
    s.Nested.Tags = {"a", ""};
    return s;
}

TEST(ByteRecordTest, ARoundTripKeepsEveryMember) {
    const Sample s = Filled();
    const std::vector<uint8_t> bytes = engine::RecordToBytes(s);
    // The header takes 13 bytes: four letters, one version byte, four bytes of length and four of
    // checksum. The payload follows.
    ASSERT_GT(bytes.size(), 13u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QREC");
    std::string why;
    const std::optional<Sample> back = engine::RecordFromBytes<Sample>(bytes, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(engine::ToJson(*back), engine::ToJson(s));
}

// Cuts run from no bytes at all to one short of the full length, and the flips reach the header as
// well as the payload. Each refusal must also give a reason.
TEST(ByteRecordTest, EveryCutAndEveryFlippedBitIsRefused) {
    const std::vector<uint8_t> bytes = engine::RecordToBytes(Filled());
    int refused = 0;
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string why;
        EXPECT_FALSE(engine::RecordFromBytes<Sample>(std::span(bytes).first(n), &why)) << "cut to " << n;
        EXPECT_FALSE(why.empty());
        ++refused;
    }
    for (size_t at = 0; at < bytes.size(); ++at)
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<uint8_t> d = bytes;
            d[at] ^= uint8_t(1 << bit);
            std::string why;
            EXPECT_FALSE(engine::RecordFromBytes<Sample>(d, &why)) << "bit " << bit << " of byte " << at;
            EXPECT_FALSE(why.empty());
            ++refused;
        }
    // A byte too many is refused as well, even though everything before it is intact.
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(engine::RecordFromBytes<Sample>(longer));
    // Guards against a record too small to prove much: each byte adds one cut and eight flips, so
    // passing 1000 takes at least 112 bytes.
    EXPECT_GT(refused, 1000);
}

TEST(ByteRecordTest, WellFormedBytesThatHoldNoSuchRecordAreRefusedWithTheReason) {
    using Json = nlohmann::ordered_json;
    // PackBytes gives each value a valid header, so the refusal has to come from the content and
    // name the offending member or type.
    struct Case { Json value; const char* reason; } cases[] = {
        {Json::array({1, 2, 3}), "not a record: found an array"},
        {Json(42), "not a record: found an integer"},
        {Json{{"Count", "seven"}}, "not this record: Count"},
        {Json{{"Levels", {1, "two"}}}, "not this record: Levels"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(engine::RecordFromBytes<Sample>(engine::record_detail::PackBytes(c.value), &why)) << c.value.dump();
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    std::string why;
    std::vector<uint8_t> otherVersion = engine::RecordToBytes(Filled());
    // Byte 4 is the version, right after the four letters. The checksum covers the payload alone,
    // so this change leaves it matching.
    otherVersion[4] = 2;
    EXPECT_FALSE(engine::RecordFromBytes<Sample>(otherVersion, &why));
    EXPECT_NE(why.find("version 2"), std::string::npos) << why;
}

TEST(ByteRecordTest, DeepNestingIsRefusedBeforeItIsBuilt) {
    // 100 000 nested arrays in CBOR (0x81 = an array of one), behind a valid header and checksum.
    std::vector<uint8_t> payload(100000, 0x81);
    // An integer zero closes the innermost array, so the payload is complete CBOR and depth is the
    // only thing wrong with it.
    payload.push_back(0x00);
    std::vector<uint8_t> bytes = {'Q', 'R', 'E', 'C', 1};
    const std::vector<uint8_t> shell = engine::record_detail::PackBytes(nlohmann::ordered_json::object());
    // Build the header by hand: length and CRC of the deep payload.
    uint32_t crc = 0xFFFFFFFFu;
    // Bitwise CRC-32 with the reflected polynomial, starting from all ones and inverted at the
    // end. It has to match the reader's own sum, or the bytes would be refused for their checksum
    // before depth is looked at.
    for (uint8_t b : payload) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    // Both numbers go in lowest byte first: the length 100001 is 0x186A1 and becomes A1 86 01 00.
    for (uint32_t v : {uint32_t(payload.size()), crc})
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    std::string why;
    EXPECT_FALSE(engine::RecordFromBytes<Sample>(bytes, &why));
    EXPECT_NE(why.find("nested deeper"), std::string::npos) << why;
    EXPECT_TRUE(engine::RecordFromBytes<Sample>(shell)) << "an empty record is a record";
}

}  // namespace
