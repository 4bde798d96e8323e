// ByteRecord: plain records (JsonRecord.h) to and from bytes, for files and
// buffers that hold a record. The bytes can only ever become the record type
// the caller names: they carry values (numbers, texts, lists, members by
// name), never a type to construct, so a file from outside cannot make the
// program build anything else.
//
// Layout: "QREC", a version byte (1), the payload's length and its CRC-32
// (both 4 bytes, little-endian), then the payload: the record's JSON value in
// CBOR (RFC 8949). Reading refuses, with a reason, bytes that are cut short or
// too long, of another version, whose checksum does not match, whose payload
// is not CBOR or nests deeper than kMaxJsonDepth, that hold something other
// than a record, or whose members do not fit the record's types.
//
//   std::vector<uint8_t> bytes = engine::RecordToBytes(stats);
//   std::string why;
//   if (auto back = engine::RecordFromBytes<GameStats>(bytes, &why)) ...
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/JsonRecord.h"

namespace engine {

namespace record_detail {
std::vector<uint8_t> PackBytes(const nlohmann::ordered_json& value);
// The payload's JSON value; none (and the reason) when the bytes are damaged.
std::optional<nlohmann::ordered_json> UnpackBytes(std::span<const uint8_t> bytes, std::string* why);
}  // namespace record_detail

template <typename T>
std::vector<uint8_t> RecordToBytes(const T& record) {
    static_assert(record_detail::Record<T>, "only plain records (QUIV_RECORD) become bytes");
    return record_detail::PackBytes(ToJsonValue(record));
}

template <typename T>
std::optional<T> RecordFromBytes(std::span<const uint8_t> bytes, std::string* why = nullptr) {
    static_assert(record_detail::Record<T>, "bytes become plain records (QUIV_RECORD) only");
    std::optional<nlohmann::ordered_json> j = record_detail::UnpackBytes(bytes, why);
    if (!j) return std::nullopt;
    if (!j->is_object()) {
        if (why) *why = std::string("not a record: found ") + record_detail::Found(*j);
        return std::nullopt;
    }
    std::vector<std::string> problems;
    T out{};
    record_detail::Reader(&problems).Read(*j, out);
    if (!problems.empty()) {
        if (why) *why = "not this record: " + problems.front();
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
