// Damaged copies of a valid input, for the readers of outside files.
//
// Every set is derived from one valid input with a fixed seed, so a failing
// case fails the same way on every run and its index names it. Sizes are
// bounded so a whole sweep stays quick under the sanitizers.
//
// A sweep runs every case through Sweep, which counts how many the reader
// refused and how many it loaded, and fails unless both happen: a reader that
// refused everything (or a damage that never damaged) would pass a sweep that
// checks only "refused cleanly, or loaded usable".
//
//   robust::Sweep(robust::DamagedTexts(valid, 7), [&](const robust::Damaged& d, robust::Tally& tally) {
//       if (!Read(d.text)) { ...the refusal names the file...; tally.Refused(); return; }
//       ...what loaded is usable...; tally.Loaded();
//   });
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace robust {

struct Damaged {
    std::string text;
    std::string what;  // how it was damaged, for the failure message
};

using Json = nlohmann::ordered_json;

inline constexpr size_t kDeep = 100000;   // nesting beyond any recursion's stack
inline constexpr size_t kLong = 200000;   // a text far longer than any real member

inline std::string DeepText(size_t depth = kDeep) { return std::string(depth, '[') + std::string(depth, ']'); }

// Byte-level damage: truncations at many points, flipped and inserted bytes,
// cut and repeated stretches, an empty file and binary garbage.
inline std::vector<Damaged> DamagedTexts(const std::string& valid, uint32_t seed, size_t truncations = 48,
                                         size_t flips = 96) {
    std::mt19937 rng(seed);
    auto below = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    std::vector<Damaged> out;
    out.push_back({"", "empty"});
    for (size_t i = 1; i <= truncations && !valid.empty(); ++i) {
        const size_t at = valid.size() * i / (truncations + 1);
        out.push_back({valid.substr(0, at), "cut at " + std::to_string(at)});
    }
    if (valid.size() > 1) out.push_back({valid.substr(0, valid.size() - 1), "last byte cut"});
    for (size_t i = 0; i < flips && !valid.empty(); ++i) {
        std::string t = valid;
        const size_t at = below(t.size());
        switch (i % 4) {
            case 0: t[at] = char(t[at] ^ (1 << (rng() % 8))); break;
            case 1: t[at] = char(rng() & 0xff); break;
            case 2: t.insert(at, 1, char(rng() & 0xff)); break;
            default: t.erase(at, 1 + below(16)); break;
        }
        out.push_back({std::move(t), "byte damage " + std::to_string(i) + " at " + std::to_string(at)});
    }
    for (size_t i = 0; i < 8 && valid.size() > 2; ++i) {
        const size_t from = below(valid.size()), length = 1 + below(valid.size() - from);
        std::string t = valid;
        t.insert(from, valid.substr(from, length));
        out.push_back({std::move(t), "stretch " + std::to_string(from) + "+" + std::to_string(length) + " repeated"});
    }
    std::string garbage(4096, '\0');
    for (char& c : garbage) c = char(rng() & 0xff);
    out.push_back({garbage, "binary garbage"});
    out.push_back({valid.substr(0, valid.size() / 2) + garbage, "half, then garbage"});
    out.push_back({std::string(kLong, 'x'), "a long run of one letter"});
    return out;
}

namespace detail {
// Every value of the document, depth first, as JSON pointers.
inline void Pointers(const Json& j, const Json::json_pointer& at, std::vector<Json::json_pointer>& out) {
    out.push_back(at);
    if (j.is_object())
        for (const auto& [key, value] : j.items()) Pointers(value, at / key, out);
    else if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i) Pointers(j[i], at / i, out);
}
}  // namespace detail

// Structural damage to a JSON document: members deleted or repeated, values of
// the wrong type, huge and out-of-range numbers, NaN and infinities written
// where numbers go, very deep nesting, very long texts. `count` cases at
// random places, plus a sweep that replaces each value in turn.
inline std::vector<Damaged> DamagedJson(const Json& valid, uint32_t seed, size_t count = 160) {
    std::mt19937 rng(seed);
    std::vector<Json::json_pointer> pointers;
    detail::Pointers(valid, Json::json_pointer(), pointers);
    // Placeholders that are swapped for text JSON cannot hold (or that would take long to build as values).
    const std::string kRaw = "\x01raw\x01";
    const std::vector<std::string> raws = {"NaN", "Infinity", "-Infinity", "1e999", "-1e999", "nan", DeepText(),
                                           "{\"a\":" + std::string(2000, '[') + std::string(2000, ']') + "}"};
    const std::vector<Json> values = {
        nullptr, true, false, 0, -1, 1.5, -0.0, "", "x", Json::array(), Json::object(), Json::array({1, 2}),
        Json::object({{"k", 1}}), 1e308, -1e308, 3.5e38, 1e-320, INT64_MAX, INT64_MIN, UINT64_MAX, 2147483648LL,
        -2147483649LL, std::string(kLong, 'a'), std::string("\xff\xfe", 2), std::string("a\0b", 3), "../../../etc/passwd",
        "/abs", Json(kRaw)};
    std::vector<Damaged> out;
    auto emit = [&](Json doc, const std::string& what, size_t rawIndex) {
        std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
        const std::string quoted = Json(kRaw).dump();
        for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1))
            text.replace(at, quoted.size(), raws[rawIndex % raws.size()]);
        out.push_back({std::move(text), what});
    };
    auto damage = [&](size_t op, const Json::json_pointer& p, size_t pick) {
        Json doc = valid;
        const std::string where = p.to_string().empty() ? "/" : p.to_string();
        if (op == 0 && !p.empty()) {  // delete it
            Json& parent = doc[p.parent_pointer()];
            if (parent.is_object()) parent.erase(p.back());
            else parent.erase(size_t(std::stoul(p.back())));
            emit(std::move(doc), "deleted " + where, 0);
        } else if (op == 1 && !p.empty()) {  // repeat it
            Json& parent = doc[p.parent_pointer()];
            const Json copy = doc[p];
            if (parent.is_object()) parent[p.back() + "_again"] = copy;
            else parent.insert(parent.begin() + long(std::stoul(p.back())), copy);
            emit(std::move(doc), "repeated " + where, 0);
        } else if (op == 2 && doc[p].is_array() && !doc[p].empty()) {  // many more of its first element
            Json& list = doc[p];
            const Json first = list[0];
            for (int i = 0; i < 200; ++i) list.push_back(first);
            emit(std::move(doc), "200 more of " + where + "/0", 0);
        } else {
            doc[p] = values[pick % values.size()];
            emit(std::move(doc), where + " = value " + std::to_string(pick % values.size()), pick / values.size());
        }
    };
    // Each value in turn, with a value picked by the seed.
    for (size_t i = 0; i < pointers.size(); ++i) damage(3, pointers[i], rng());
    for (size_t i = 0; i < count; ++i) damage(rng() % 4, pointers[rng() % pointers.size()], rng());
    out.push_back({"[" + std::string(kDeep, '{') + "]", "unbalanced nesting"});
    out.push_back({DeepText(), "deep nesting as the document"});
    return out;
}

// What one sweep saw. Each case counts once, as refused or as loaded.
struct Tally {
    size_t refused = 0, loaded = 0;
    void Refused() { ++refused; }
    void Loaded() { ++loaded; }
    void Count(bool wasLoaded) { wasLoaded ? Loaded() : Refused(); }
};

// Runs `body(case, tally)` on every case, with the case named in any failure. A fatal
// failure stops the sweep, as it stopped the loop it stands for.
template <class Cases, class Body>
Tally Sweep(const Cases& cases, Body body) {
    Tally tally;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = tally.refused + tally.loaded;
        body(c, tally);
        if (::testing::Test::HasFatalFailure()) return tally;
        EXPECT_EQ(tally.refused + tally.loaded, before + 1) << "each case counts once, as refused or as loaded";
    }
    EXPECT_GT(tally.refused, 0u) << "no damaged case was refused (of " << tally.loaded << ")";
    EXPECT_GT(tally.loaded, 0u) << "no damaged case loaded (of " << tally.refused << "): a reader that refuses "
                                   "everything would pass";
    return tally;
}

}  // namespace robust
