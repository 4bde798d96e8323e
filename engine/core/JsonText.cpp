#include "engine/core/JsonText.h"

#include <new>
#include <vector>

#include "engine/core/JsonRecord.h"  // JsonDepthProblem

namespace engine {
namespace {

// Where a parse stopped, found by parsing again without building anything: one entry per open
// array or object, each with its current key or the count of its elements done so far.
// (A DOM parse with a callback would track it too, but a hundred times slower.)
class PathFinder {
public:
    using J = nlohmann::json;
    bool null() { return Done(); }
    bool boolean(bool) { return Done(); }
    bool number_integer(J::number_integer_t) { return Done(); }
    bool number_unsigned(J::number_unsigned_t) { return Done(); }
    bool number_float(J::number_float_t, const J::string_t&) { return Done(); }
    bool string(J::string_t&) { return Done(); }
    bool binary(J::binary_t&) { return Done(); }
    bool start_object(size_t) { return Open(false); }
    bool key(J::string_t& k) {
        if (!levels.empty()) levels.back().key = k.size() > 64 ? k.substr(0, 64) + "..." : k;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(size_t) { return Open(true); }
    bool end_array() { return Close(); }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    std::string Text() const {
        std::string out;
        for (const Level& l : levels) {
            if (l.array) out += "[" + std::to_string(l.done) + "]";
            else if (!l.key.empty()) out += (out.empty() ? "" : ".") + l.key;
        }
        // A hostile nesting of long keys: the innermost part says where.
        return out.size() > 200 ? "..." + out.substr(out.size() - 200) : out;
    }

private:
    struct Level {
        bool array;
        size_t done;
        std::string key;
    };
    bool Open(bool array) {
        levels.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        if (!levels.empty()) levels.pop_back();
        return Done();
    }
    bool Done() {
        if (!levels.empty() && levels.back().array) ++levels.back().done;
        return true;
    }
    std::vector<Level> levels;
};

// "[json.exception.parse_error.101] parse error at line 1, column 5: ...; last read: '...'" -> from
// "parse error", without what was last read: that quotes the file, which may hold a key or a secret.
std::string Reason(const char* what) {
    std::string_view w(what);
    if (w.rfind("[json.exception.", 0) == 0)
        if (const size_t end = w.find("] "); end != std::string_view::npos) w.remove_prefix(end + 2);
    if (const size_t quoted = w.find("; last read: "); quoted != std::string_view::npos) w = w.substr(0, quoted);
    if (w.size() > 200) w = w.substr(0, 200);
    return std::string(w);
}

template <typename J>
std::optional<J> Parse(std::string_view text, std::string& problem) {
    if (auto deep = JsonDepthProblem(text)) {
        problem = *deep;
        return std::nullopt;
    }
    try {
        return J::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        PathFinder path;
        try {
            nlohmann::json::sax_parse(text.begin(), text.end(), &path);
        } catch (const std::exception&) {
        }
        const std::string where = path.Text();
        problem = "not valid JSON" + (where.empty() ? std::string() : " at " + where) + ": " + Reason(e.what());
    } catch (const std::bad_alloc&) {
        problem = "too large to read into memory";
    }
    return std::nullopt;
}

}  // namespace

std::optional<nlohmann::ordered_json> ParseJsonText(std::string_view text, std::string& problem) {
    return Parse<nlohmann::ordered_json>(text, problem);
}

std::optional<nlohmann::json> ParseJsonTextSorted(std::string_view text, std::string& problem) {
    return Parse<nlohmann::json>(text, problem);
}

}  // namespace engine
