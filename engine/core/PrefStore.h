// PrefStore: the preference store, int, float and text values by key.
//
// Values live in memory; Save() writes them all to <data dir>/prefs.json so
// that the file always holds one complete save: a temporary file in the same
// folder is written and synced, then renamed over the old one, then the folder
// is synced. A kill or power cut at any moment leaves the old file or the new
// one, never a mix.
//
// A key holds one value of one type. A getter of another type returns its
// default, as if the key were absent. Keys and texts are UTF-8; a setter given
// anything else logs an error and changes nothing.
//
// Load(dir): a missing file is an empty store. A file read whole that is not a
// preference file is moved aside to prefs.json.corrupt-<time> (never deleted,
// never overwritten) with a logged error, and the store starts empty; if it
// cannot be moved aside, the store stays in memory only for the run, so the
// file is not overwritten. A file that cannot be opened or read (permissions,
// an I/O error, not a regular file) is not damaged: it is left untouched and
// the store keeps its values in memory only for the run, said once at load.
// Load(dir, false) for a folder that cannot be written to reads the file all
// the same and never saves (said once at load). An entry of the wrong shape in a good
// file is skipped with a warning naming its key, and the file as read is kept
// as prefs.json.dropped-<time> (a new name each time, never over an earlier
// copy, at most 8 copies, the same text not twice) before a save leaves it out.
// Without a loaded folder the
// store works in memory only and Save() logs an error and returns false.
//
// The host calls Save() on a clean exit; a Save() with nothing changed since
// the last save or load writes nothing. A failed save (a full disk) keeps the
// values and says why in SaveProblem() until a later Save() succeeds: the
// game shows it and retries (StorageNotice).
//
//   engine::PrefStore& prefs = engine::Prefs();
//   prefs.Load(dataDir);
//   prefs.SetInt("LoginDay", prefs.GetInt("LoginDay") + 1);
//   prefs.Save();
//
// Main thread only.
#pragma once
#include <map>
#include <nlohmann/json_fwd.hpp>  // the JSON views for the automation protocol
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class PrefType { Int, Float, Text };

class PrefStore {
public:
    static constexpr std::string_view kFileName = "prefs.json";

    // Replaces the values by those of <dir>/prefs.json and saves there from now
    // on. False when the file was unreadable (it was moved aside, see above).
    bool Load(std::string_view dir, bool folderWritable = true);
    // Writes the file if anything changed. False (and an error) when there is
    // no folder or the write failed; the values stay and a later Save retries.
    bool Save();
    bool IsDirty() const { return dirty; }
    bool HasFolder() const { return !folder.empty() && notKept.empty(); }
    // Why changes of this run are not kept ("" when they are saved normally).
    const std::string& WhyNotKept() const { return notKept; }
    // Why the last save failed ("" when it did not, or none was tried); its errno in SaveProblemCode.
    const std::string& SaveProblem() const { return saveProblem; }
    int SaveProblemCode() const { return saveProblemCode; }
    std::string FilePath() const;  // "" without a folder

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    // What the store takes as a key or text: valid UTF-8.
    static bool IsUtf8(std::string_view s);
    std::optional<PrefType> TypeOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    std::vector<std::string> Keys() const;  // sorted
    size_t Size() const { return values.size(); }

    // {"key": value, ...}: ints as integers, floats as numbers (their shortest
    // text; NaN and infinities as the texts "NaN", "Infinity", "-Infinity"), texts as strings.
    nlohmann::ordered_json ToJson() const;
    // {"key": {"type": "int"|"float"|"text", "value": ...}, ...}
    nlohmann::ordered_json ToTypedJson() const;

private:
    using Value = std::variant<int, float, std::string>;  // alternatives in PrefType order
    void Put(std::string_view key, Value value);
    std::string Serialise() const;
    bool ReadFile(const std::string& path, std::string& problem, bool& readWhole);
    void MoveAside(const std::string& path, const std::string& problem);
    void KeepCopy(const std::string& path, const std::string& text);
    static constexpr size_t kMostDroppedCopies = 8;

    std::map<std::string, Value, std::less<>> values;
    std::string folder;
    std::string saveProblem;
    int saveProblemCode = 0;
    std::string notKept;  // set when the file must not be written over: the run keeps its values in memory
    bool dirty = false;
};

// The process-wide store the game uses (held by Services.h, which resets it for tests).
PrefStore& Prefs();

}  // namespace engine
