/*
 * Frames a JSON value as a checked byte record and opens such records again. PackBytes encodes the
 * value as CBOR and puts a fixed header in front; UnpackBytes tests that header field by field
 * before it looks at the payload. The payload is then walked twice, first by DepthCheck, which
 * builds nothing, and only then by the parser that creates the value. Both directions share the
 * header offsets, so a layout change has to touch both and the version.
 */
#include "engine/core/ByteRecord.h"

#include <array>
#include <cstring>

namespace engine::record_detail {
namespace {

constexpr uint8_t kMagic[4] = {'Q', 'R', 'E', 'C'};
constexpr uint8_t kVersion = 1;
// Magic, version, length and checksum, 13 bytes in all: the length starts at offset 5, the
// checksum at 9 and the payload at 13.
constexpr size_t kHeader = 4 + 1 + 4 + 4;

// Table-driven CRC-32: each table entry is the result of eight bitwise steps for one byte value,
// so the loop below needs one lookup per byte. The table is built on the first call, and the
// language makes that initialization thread-safe.
uint32_t Crc32(std::span<const uint8_t> data) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first whatever the machine's byte order: 0x0102 is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Each byte is widened before its shift; as a plain int, a high top byte would be shifted into the
// sign bit.
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Walks the CBOR events only to measure nesting, so a hostile payload cannot
// exhaust the stack of the parser that builds the value.
class DepthCheck final : public nlohmann::json_sax<Json> {
public:
    size_t depth = 0;
    bool tooDeep = false;
    bool Enter() {
        // A depth equal to kMaxJsonDepth still passes. One level more returns false, which stops
        // the parser before it descends further.
        if (++depth > kMaxJsonDepth) tooDeep = true;
        return !tooDeep;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { --depth; return true; }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { --depth; return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

std::vector<uint8_t> PackBytes(const nlohmann::ordered_json& value) {
    const std::vector<uint8_t> payload = Json::to_cbor(value);
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    out.reserve(kHeader + payload.size());
    out.push_back(kVersion);
    PutU32(out, uint32_t(payload.size()));
    PutU32(out, Crc32(payload));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::optional<nlohmann::ordered_json> UnpackBytes(std::span<const uint8_t> bytes, std::string* why) {
    // The reason is optional, so a null why drops the text and the refusal stays the same.
    auto refuse = [why](std::string reason) -> std::optional<nlohmann::ordered_json> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // The size test comes first: it keeps the fixed offsets below in bounds and the later
    // subtraction of kHeader from wrapping.
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0) return refuse("not a record: no QREC header");
    if (bytes[4] != kVersion) return refuse("record version " + std::to_string(bytes[4]) + " is not known (this build reads 1)");
    const uint32_t length = GetU32(bytes.data() + 5);
    // Equality is required, so both a cut record and one with trailing bytes are refused.
    if (bytes.size() - kHeader != length)
        return refuse("record of " + std::to_string(length) + " bytes, but " + std::to_string(bytes.size() - kHeader) +
                      " follow the header");
    const std::span<const uint8_t> payload = bytes.subspan(kHeader);
    if (Crc32(payload) != GetU32(bytes.data() + 9)) return refuse("record damaged: the checksum does not match");
    try {
        DepthCheck depth;
        const bool wellFormed = Json::sax_parse(payload.begin(), payload.end(), &depth, nlohmann::detail::input_format_t::cbor);
        // Stopping for depth also makes sax_parse return false, so this test must precede the one
        // for malformed CBOR to give the right reason.
        if (depth.tooDeep) return refuse("record nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        if (!wellFormed) return refuse("record damaged: the payload is not CBOR");
        // The arguments true and false demand that the whole payload is consumed and ask for a
        // discarded value instead of an exception on a parse error.
        Json j = Json::from_cbor(payload.begin(), payload.end(), true, false);
        if (j.is_discarded()) return refuse("record damaged: the payload is not CBOR");
        return j;
    } catch (const Json::exception& e) {
        return refuse(std::string("record damaged: ") + e.what());
    }
}

}  // namespace engine::record_detail
