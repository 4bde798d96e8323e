/*
 * Keeps typed preferences (int, float or text) in a map in memory and stores them as one JSON file
 * in a data folder. Load has to come first: it sets the folder, empties the map and fills it from
 * the file through ReadFile. The setters go through Put, which marks the store dirty only on a
 * real change, and Save writes the whole map out again when it is dirty. A reason held in notKept
 * blocks Save until Load runs again, so a file that could not be read or moved aside is not
 * overwritten. Damaged files are renamed, and a file with some bad entries is copied before a
 * later save drops them.
 */
#include "engine/core/PrefStore.h"

#include <sys/stat.h>  // stat: a missing file is an empty store

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>
#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::string_view kFormat = "quiv-prefs";
// ReadFile accepts this number only. A file with another version counts as unreadable and is moved
// aside, so raising it without also reading the old layout would start players with empty
// preferences.
constexpr int kVersion = 1;
constexpr size_t kMaxFileSize = size_t(256) << 20;  // far above any real store; guards memory

// Strict check that keeps the file loadable: AppendQuoted copies bytes from 0x80 up unchanged and
// the JSON parser rejects malformed UTF-8, so a single bad string would make the whole file
// unreadable at the next load. Empty text is valid.
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) length = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) length = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) length = 4, cp = c & 0x07;
        else return false;
        // Checked before the continuation bytes are read, so a sequence cut off at the end of the
        // text is refused instead of read past.
        if (s.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 to
            // 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
        // decodes to 0 with length 2, below 0x80, so this overlong form is refused. Surrogates and
        // values above 0x10FFFF are refused too.
        static constexpr std::array<uint32_t, 5> kMinimum{0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Decides whether Put has anything to store. Values of different types are never the same, so
// replacing int 1 with float 1.0 counts as a change.
bool SameValue(const std::variant<int, float, std::string>& a, const std::variant<int, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        // Bitwise, so NaN equals itself and -0 differs from +0.
        const float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof(float)) == 0;
    }
    return a == b;
}

// The float's shortest text read back as a double: 0.1f shows as 0.1, not 0.10000000149011612.
nlohmann::ordered_json FloatView(float f) {
    // JSON has no number for NaN or the infinities, so they become text. These spellings are for
    // viewing only: FloatFromFile knows "nan", "inf" and "-inf", not these.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    std::array<char, 64> buf{};
    const auto written = std::to_chars(buf.data(), buf.data() + buf.size(), f);
    // Starts as the exact value, so d still holds a usable number if the parse below stores
    // nothing.
    double d = double(f);
    std::from_chars(buf.data(), written.ptr, d);  // not strtod: that one follows the C locale
    return float(d) == f ? d : double(f);         // rounding the double again must give f back
}

// In the file a float is the exact double of its value, so it reads back bit for bit.
std::string FloatInFile(float f) {
    // The spellings must match those in FloatFromFile. A finite float widens to double without
    // loss, so 0.1f is written as 0.10000000149011612 and narrows back to the same float.
    if (std::isnan(f)) return "\"nan\"";
    if (std::isinf(f)) return f > 0 ? "\"inf\"" : "\"-inf\"";
    return nlohmann::json(double(f)).dump();
}

// Takes any JSON number, so a whole number such as 1 is accepted for a float entry. None for other
// text or another type, which makes ReadFile skip the entry.
std::optional<float> FloatFromFile(const nlohmann::json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        // Converting a finite double outside the float range is undefined behaviour, so a value
        // such as 1e39 is refused before the cast.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) return std::nullopt;
        return float(d);
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

// JSON string text of valid UTF-8 (checked by the setters), without a json value per string.
void AppendQuoted(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t run = 0;  // start of the stretch that needs no escape
    for (size_t i = 0; i < s.size(); ++i) {
        // Unsigned, because with a signed char the bytes from 0x80 up would be negative, pass for
        // control characters in the test below, and be escaped one by one.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Copies the pending stretch in one go and restarts it after the escaped character. For
        // a"b this appends a, then the escaped quote, and the b follows after the loop.
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

// Describes only the outer shape of a bad entry for the log, with its type name cut to 16 bytes,
// so the message stays short whatever the file holds. The entry ["int", "x"] gives "int" with
// string.
std::string EntryShape(const nlohmann::json& entry) {
    if (entry.is_array() && entry.size() == 2 && entry[0].is_string())
        return "\"" + entry[0].get<std::string>().substr(0, 16) + "\" with " + entry[1].type_name();
    if (entry.is_array()) return "an array of " + std::to_string(entry.size());
    return std::string("a ") + entry.type_name();
}

// Local time to the second. Two calls within one second give the same text, so it does not make a
// file name unique by itself.
std::string Timestamp() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::array<char, 32> buf{};
    std::strftime(buf.data(), buf.size(), "%Y%m%d-%H%M%S", &local);
    return buf.data();
}

}  // namespace

// An empty folder gives an empty path rather than one that starts at the file system root.
std::string PrefStore::FilePath() const {
    return folder.empty() ? std::string() : folder + "/" + std::string(kFileName);
}

// False only when a file is there but its contents could not be used; the store is then empty. A
// missing file or an empty folder name gives true. Loading again discards changes that were not
// saved.
bool PrefStore::Load(std::string_view dir, bool folderWritable) {
    values.clear();
    dirty = false;
    notKept.clear();
    saveProblem.clear();
    saveProblemCode = 0;
    folder = std::string(dir);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) {
        Log::Error("preference store given an empty folder; preferences stay in memory");
        return true;
    }
    const std::string path = FilePath();
    if (!folderWritable)
        notKept = "the data folder " + folder + " cannot be written to, so changes made in this run will not be kept";
    else
        AtomicFile::RemoveDeadTemporaries(path);

    struct stat info {};
    // Only ENOENT means a new, empty store. Any other stat failure goes on to ReadFile, so a file
    // that is merely out of reach is not taken for a missing one.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
        if (!notKept.empty()) Log::Error("preferences: " + notKept);
        return true;
    }
    std::string problem;
    bool readWhole = false;
    if (!ReadFile(path, problem, readWhole)) {
        values.clear();
        // Contents that were read but make no sense are moved aside, which frees the name for the
        // next save. This needs a writable folder; without one the file stays and notKept, set
        // above, already blocks saving.
        if (readWhole && folderWritable) {
            MoveAside(path, problem);
        } else if (readWhole) {
            Log::Error("preference file " + path + " is unreadable (" + problem +
                       "); starting with empty preferences, and " + notKept);
        } else {
            // Not read is not damaged: the progress may well be in there, so nothing replaces it.
            notKept = path + " cannot be read (" + problem +
                      "), so it is left as it is and not overwritten; changes made in this run will not be kept";
            Log::Error("preferences: " + notKept);
        }
        return false;
    }
    if (!notKept.empty()) Log::Error("preferences: " + notKept);
    return true;
}

// Fails as a whole only when the text cannot be read or its outer structure is wrong; a single bad
// entry is skipped and the rest is kept.
bool PrefStore::ReadFile(const std::string& path, std::string& problem, bool& readWhole) {
    const std::optional<std::string> text = AtomicFile::Read(path, problem, kMaxFileSize);
    if (!text) return false;
    // Set before any check of the contents, so Load can tell a damaged file, which it may move,
    // from one that could not be read, which it must leave alone.
    readWhole = true;
    size_t skipped = 0;
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        problem = std::string("it is not valid JSON: ") + e.what();
        return false;
    }
    // The try block above covers parsing only. From here on each type is tested before a value is
    // taken out, since a mismatched get would throw out of Load.
    const auto format = doc.is_object() ? doc.find("format") : doc.end();
    if (!doc.is_object() || format == doc.end() || *format != kFormat) {
        problem = "it is not a preference file (no \"format\": \"quiv-prefs\")";
        return false;
    }
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || *version != kVersion) {
        problem = "its version is not " + std::to_string(kVersion);
        return false;
    }
    const auto entries = doc.find("values");
    if (entries == doc.end() || !entries->is_object()) {
        problem = "it has no \"values\" object";
        return false;
    }
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        const std::string& key = it.key();
        nlohmann::json& entry = it.value();
        std::optional<Value> value;
        if (entry.is_array() && entry.size() == 2 && entry[0].is_string()) {
            const std::string& type = entry[0].get_ref<const std::string&>();
            nlohmann::json& v = entry[1];
            if (type == "int" && v.is_number_integer()) {
                // The parser stores large positive numbers as unsigned, so the range test has to
                // use the matching type. Read as int64_t, 18446744073709551615 would turn into -1
                // and pass. A value such as 3000000000 is skipped, not truncated.
                if (v.is_number_unsigned() ? std::in_range<int>(v.get<uint64_t>()) : std::in_range<int>(v.get<int64_t>()))
                    value = int(v.get<int64_t>());
            } else if (type == "float") {
                if (const std::optional<float> f = FloatFromFile(v)) value = *f;
            } else if (type == "text" && v.is_string()) {
                // Moves the string out of the parsed document. The raw file text is separate and
                // stays whole for KeepCopy.
                value = std::move(v.get_ref<std::string&>());
            }
        }
        if (!value) {
            // The entry itself is not printed: a hostile file could nest it deep enough to exhaust the stack.
            Log::Warning("preference file " + path + ": skipping key \"" + key + "\", its entry (" + EntryShape(entry) +
                         ") is not [\"int\"|\"float\"|\"text\", value] with a value of that type");
            ++skipped;
            continue;
        }
        // Stored directly instead of through Put, so dirty stays false and loading alone does not
        // cause a write. Skipped entries therefore remain in the file until something really
        // changes.
        values.insert_or_assign(key, std::move(*value));
    }
    // The next save leaves the skipped entries out; the file as read is kept first.
    if (skipped > 0 && notKept.empty()) KeepCopy(path, *text);
    return true;
}

// Compares contents, not names, so loading the same faulty file on every start keeps one copy and
// does not add another each time.
void PrefStore::KeepCopy(const std::string& path, const std::string& text) {
    const std::string base = path + ".dropped-";
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    // The file name part alone, since the loop compares names without their folder. For /data/p
    // the base is /data/p.dropped- and the prefix is p.dropped-.
    const std::string prefix = base.substr(slash == std::string::npos ? 0 : slash + 1);
    size_t copies = 0;
    std::error_code ec;
    // If the folder cannot be opened, ec takes the error and the loop runs zero times, so a copy
    // is still attempted.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (!e.path().filename().string().starts_with(prefix)) continue;
        ++copies;
        std::string ignored;
        // The size of the text serves as the read limit, because a longer file cannot be equal. A
        // copy that fails to read compares unequal but still counts towards the limit below.
        if (AtomicFile::Read(e.path().string(), ignored, text.size()) == text) return;  // already kept
    }
    if (copies >= kMostDroppedCopies) {
        Log::Error("preference file " + path + ": no copy of it kept before the skipped entries are left out, " +
                   std::to_string(copies) + " copies " + base + "... are already there");
        return;
    }
    // A new name each time: written under a temporary one, then moved to a name no file has.
    const std::string temp = path + ".dropped.new";
    // The temporary name has a dot after "dropped" where the copies have a dash, so a leftover one
    // is not counted as a copy.
    if (const AtomicFile::WriteResult written = AtomicFile::Write(temp, text); !written) {
        Log::Error("preference file " + path + ": cannot keep a copy before the skipped entries are left out (" +
                   written.error + ")");
        return;
    }
    std::string reason;
    if (const auto target = AtomicFile::MoveAside(temp, base + Timestamp(), reason))
        Log::Warning("preference file " + path + ": the file as read is kept as " + *target);
    else
        Log::Error("preference file " + path + ": cannot keep a copy (" + reason + ")");
}

// Success leaves the path free, so Save can create a new file there. Failure sets notKept, which
// makes Save refuse and so preserves the damaged file.
void PrefStore::MoveAside(const std::string& path, const std::string& problem) {
    std::string reason;
    if (const auto target = AtomicFile::MoveAside(path, path + ".corrupt-" + Timestamp(), reason)) {
        Log::Error("preference file " + path + " is unreadable (" + problem + "); moved it to " + *target +
                   " and starting with empty preferences");
        return;
    }
    notKept = path + " cannot be moved aside (" + reason + "), so it is left as it is and not overwritten";
    Log::Error("preference file " + path + " is unreadable (" + problem + ") and cannot be moved aside (" + reason +
               "); starting with empty preferences kept in memory only, so the file is left as it is and not overwritten");
}

std::string PrefStore::Serialise() const {
    std::string out;
    // An estimate for reserve only: 64 for the frame and 24 per entry for punctuation, type and
    // number. Escapes or long numbers may exceed it, which costs a reallocation and nothing else.
    size_t size = 64;
    for (const auto& [key, value] : values) {
        const std::string* text = std::get_if<std::string>(&value);
        size += key.size() + (text ? text->size() : 0) + 24;
    }
    out.reserve(size);
    out += "{\"format\":\"";
    out += kFormat;
    out += "\",\"version\":" + std::to_string(kVersion) + ",\"values\":{";
    bool first = true;
    for (const auto& [key, value] : values) {
        // The separator goes before each entry, so there is no trailing comma, and an empty store
        // still gives valid JSON. An entry looks like "volume":["float",0.5] on its own line.
        out += first ? "\n" : ",\n";
        first = false;
        AppendQuoted(out, key);
        if (const int* i = std::get_if<int>(&value)) {
            out += ":[\"int\",";
            out += std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            out += ":[\"float\",";
            out += FloatInFile(*f);
        } else {
            out += ":[\"text\",";
            AppendQuoted(out, std::get<std::string>(value));
        }
        out += ']';
    }
    out += "\n}}\n";
    return out;
}

// True means that the file holds the current values. A store without a folder, or one blocked by
// notKept, gives false even when nothing has changed.
bool PrefStore::Save() {
    if (folder.empty()) {
        Log::Error("preferences not saved: there is no data folder, they stay in memory");
        return false;
    }
    if (!notKept.empty()) return false;  // said once, at load
    if (!dirty) return true;
    if (const AtomicFile::WriteResult written = AtomicFile::Write(FilePath(), Serialise()); !written) {
        // Said once while it goes on failing: the game retries every few seconds.
        if (saveProblem.empty() || written.code != saveProblemCode) Log::Error("preferences not saved: " + written.error);
        // Remembered so that a repeat with the same code stays silent while a different code is
        // logged. dirty is left set, so the next call tries again.
        saveProblem = written.error;
        saveProblemCode = written.code;
        return false;
    }
    if (!saveProblem.empty()) Log::Info("preferences saved again");
    saveProblem.clear();
    saveProblemCode = 0;
    dirty = false;
    return true;
}

// Checks the key only; text values must have passed IsUtf8 in SetString. Storing an equal value
// leaves dirty alone, so setting the same preference repeatedly causes no file writes.
void PrefStore::Put(std::string_view key, Value value) {
    if (!IsUtf8(key)) {
        Log::Error("preference key is not UTF-8 text; value not stored");
        return;
    }
    const auto it = values.find(key);
    if (it == values.end()) {
        values.emplace(std::string(key), std::move(value));
        dirty = true;
    } else if (!SameValue(it->second, value)) {
        it->second = std::move(value);
        dirty = true;
    }
}

// Nothing is converted: a key last set with SetFloat gives the default here, just as a missing key
// does. The other getters follow the same rule.
int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values.find(key);
    const int* v = it == values.end() ? nullptr : std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = values.find(key);
    const float* v = it == values.end() ? nullptr : std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values.find(key);
    const std::string* v = it == values.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

void PrefStore::SetInt(std::string_view key, int value) { Put(key, value); }
void PrefStore::SetFloat(std::string_view key, float value) { Put(key, value); }

void PrefStore::SetString(std::string_view key, std::string_view value) {
    if (!IsUtf8(value)) {
        // A key that is itself malformed is shown as "?", which keeps its raw bytes out of the
        // log.
        Log::Error("preference \"" + (IsUtf8(key) ? std::string(key) : std::string("?")) +
                   "\": the text is not UTF-8; value not stored");
        return;
    }
    Put(key, std::string(value));
}

// The qualifier is needed: a plain IsUtf8 would name this member and call itself without end.
bool PrefStore::IsUtf8(std::string_view s) { return engine::IsUtf8(s); }

bool PrefStore::HasKey(std::string_view key) const { return values.find(key) != values.end(); }

std::optional<PrefType> PrefStore::TypeOf(std::string_view key) const {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    // Relies on PrefType listing its values in the order of the variant's alternatives: int is 0,
    // float 1 and text 2. Reordering one without the other would report wrong types.
    return static_cast<PrefType>(it->second.index());
}

void PrefStore::DeleteKey(std::string_view key) {
    const auto it = values.find(key);
    if (it == values.end()) return;
    values.erase(it);
    // Reached only when an entry was removed; deleting an unknown key leaves the file untouched.
    dirty = true;
}

void PrefStore::DeleteAll() {
    if (values.empty()) return;
    values.clear();
    dirty = true;
}

// Returns copies, so a caller may delete keys from the store while going through the list.
std::vector<std::string> PrefStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values.size());
    for (const auto& entry : values) keys.push_back(entry.first);
    return keys;
}

// Plain values without their types, so a NaN float and the text "NaN" look the same here;
// ToTypedJson tells them apart.
nlohmann::ordered_json PrefStore::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value)) out[key] = *i;
        else if (const float* f = std::get_if<float>(&value)) out[key] = FloatView(*f);
        else out[key] = std::get<std::string>(value);
    }
    return out;
}

nlohmann::ordered_json PrefStore::ToTypedJson() const {
    // Indexed by the variant's index, so it must keep the order int, float, text. The names match
    // the type words in the file.
    static constexpr std::array<const char*, 3> kTypeNames{"int", "float", "text"};
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values) {
        nlohmann::ordered_json entry;
        entry["type"] = kTypeNames[value.index()];
        if (const int* i = std::get_if<int>(&value)) entry["value"] = *i;
        else if (const float* f = std::get_if<float>(&value)) entry["value"] = FloatView(*f);
        else entry["value"] = std::get<std::string>(value);
        out[key] = std::move(entry);
    }
    return out;
}

}  // namespace engine
