/*
 * Turns the JSON text of the item list into an ItemContent, checking entries one by one so that a
 * bad one costs only itself. Each list element or goal object gets an Entry, whose readers return
 * a value or a fallback and add a message to the shared Problems list; the caller then looks at
 * `bad` to keep, replace or drop the result. Shop items and levels keep their positions when bad,
 * while daily bonuses are dropped. Skins are read before the daily bonus, which is checked against
 * them. Parsing logs nothing: LoadItemContent reads the file and logs the collected messages
 * afterwards.
 */
#include "game/layout/ItemContent.h"

#include <limits>

#include "engine/core/JsonRecord.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/content/BeatCategory.h"

namespace game {
namespace {
using Json = nlohmann::ordered_json;

// The position of the matching name is cast straight to the enum, so a name table must list its
// names in the order of the enumerators' values, starting at 0. Matching is case-sensitive, and
// `out` is untouched when the value is not a string or matches nothing.
template <class E, size_t N>
bool EnumByName(const Json& j, const std::string_view (&names)[N], E& out) {
    if (!j.is_string()) return false;
    for (size_t i = 0; i < N; ++i)
        if (j.get<std::string>() == names[i]) {
            out = E(i);
            return true;
        }
    return false;
}

// The order is part of the meaning: "Level" is at index 2 and so becomes UnlockConditions(2). The
// lengths 6 and 3 are repeated in the Join calls below and must change with these tables.
constexpr std::string_view kConditions[] = {"Coin", "VideoReward", "Level", "DailyLogin", "Key", "ComingSoon"};
constexpr std::string_view kBonusTypes[] = {"Coin", "Booster", "Skin"};

std::string Join(const std::string_view* names, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += (i ? ", " : "") + std::string(names[i]);
    return out;
}

// One entry's checks; `bad` is set by the first problem that leaves it out.
struct Entry {
    // A reference into the parsed document, so an Entry must not outlive it. Entries are built
    // with positional braces, which makes the order of these first three members matter.
    const Json& j;
    std::string label;
    ItemContent& out;
    // Ends every message of Problem. Goals and levels replace it right after construction, because
    // a problem there has another consequence than being left out.
    std::string outcome = " (left out)";
    bool bad = false;

    // Does not stop the reading: callers go on to the next key, so one pass can report several
    // problems of the same entry.
    void Problem(const std::string& text) {
        out.Problems.push_back(label + ": " + text + outcome);
        bad = true;
    }
    // An unknown key is reported without setting `bad`, so the entry is still used. The message
    // bypasses `outcome` and ends in "ignored", the word LoadItemContent looks for to log it as a
    // warning.
    void Known(std::initializer_list<std::string_view> keys) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (auto k : keys) known = known || it.key() == k;
            if (!known) out.Problems.push_back(label + ": unknown key \"" + it.key() + "\" ignored");
        }
    }
    std::string Text(const char* key, bool required, const std::string& fallback = {}) {
        if (!j.contains(key)) {
            if (required) Problem(std::string("\"") + key + "\" is missing");
            return fallback;
        }
        // Indexing a const JSON object needs the key to exist, which the check above ensures.
        if (!j[key].is_string()) {
            Problem(std::string("\"") + key + "\" must be a text");
            return fallback;
        }
        return j[key].get<std::string>();
    }
    std::string Sprite(const char* key, bool required) {
        std::string path = Text(key, required);
        // An absent optional sprite arrives here as an empty path, which must not be looked up as
        // a file.
        if (!path.empty() && !engine::Resources::Exists(path)) Problem(std::string("\"") + key + "\" file " + path + " not found");
        return path;
    }
    int Int(const char* key, bool required, int fallback, int least) {
        if (!j.contains(key)) {
            if (required) Problem(std::string("\"") + key + "\" is missing");
            return fallback;
        }
        const Json& v = j[key];
        // The range is compared as long long before narrowing, so 3000000000 is reported instead
        // of wrapping to a negative int. A number written as 2.0 is a float in JSON terms and is
        // refused too.
        if (!v.is_number_integer() || v.get<long long>() < least || v.get<long long>() > std::numeric_limits<int>::max()) {
            Problem(std::string("\"") + key + "\" must be a whole number from " + std::to_string(least));
            return fallback;
        }
        return int(v.get<long long>());
    }
};

// A level's goal: one of "combo" (a name), "categories", "beat" (an ID) or "cycles", and "coins".
// A goal with a problem is named and left out: the level plays without one.
LevelGoalData ReadGoal(const Json& level, const std::string& label, ItemContent& out) {
    if (!level.contains("goal")) {
        out.Problems.push_back(label + ": names no \"goal\" (the level has none)");
        return {};
    }
    // The goal has its own Entry, so its problems set its own `bad` and not the level's: a level
    // with a broken goal keeps its picture and theme.
    Entry e{level["goal"], label + ": goal", out};
    e.outcome = " (the level has no goal)";
    if (!e.j.is_object()) {
        e.Problem("must be an object");
        return {};
    }
    e.Known({"combo", "categories", "beat", "cycles", "coins"});
    LevelGoalData goal;
    int kinds = 0;
    // Counts how many kinds are present: {"combo": "A", "beat": 3} gives 2 and {"coins": 5} gives
    // 0, and both are refused. After this check the final else below can only mean "cycles".
    for (const char* key : {"combo", "categories", "beat", "cycles"}) kinds += e.j.contains(key);
    if (kinds != 1) {
        e.Problem("must name one of \"combo\", \"categories\", \"beat\" and \"cycles\"");
        return {};
    }
    if (e.j.contains("combo")) {
        goal.kind = LevelGoalData::Kind::Combo;
        goal.Combo = e.Text("combo", true);
        // Testing `bad` first avoids a second message when the text was already reported as
        // wrong-typed.
        if (!e.bad && goal.Combo.empty()) e.Problem("\"combo\" is empty");
    } else if (e.j.contains("categories")) {
        goal.kind = LevelGoalData::Kind::Categories;
        goal.Count = e.Int("categories", true, 0, 1);
        if (!e.bad && goal.Count > kBeatCategoryCount - 1) e.Problem("\"categories\" must be at most " + std::to_string(kBeatCategoryCount - 1));
    } else if (e.j.contains("beat")) {
        goal.kind = LevelGoalData::Kind::Beat;
        goal.Beat = e.Int("beat", true, -1, 0);
    } else {
        goal.kind = LevelGoalData::Kind::Cycles;
        goal.Count = e.Int("cycles", true, 0, 1);
    }
    // Optional: without the key, the default that LevelGoalData gives Coins stays.
    goal.Coins = e.Int("coins", false, goal.Coins, 0);
    return e.bad ? LevelGoalData{} : goal;
}

// Returns one record per list element, good or bad, so the record at index i has ID i. A missing
// key gives an empty list without a message; a value that is not a list gives an empty one with a
// message.
std::vector<ShopItemRecord> ReadItems(const Json& root, const char* key, ItemType type, const std::string& source,
                                ItemContent& out) {
    std::vector<ShopItemRecord> items;
    if (!root.contains(key)) return items;
    if (!root[key].is_array()) {
        out.Problems.push_back(source + ": \"" + key + "\" must be a list (none loaded)");
        return items;
    }
    const Json& list = root[key];
    for (size_t i = 0; i < list.size(); ++i) {
        auto item = std::make_shared<ShopItemData>();
        item->ID = int(i);
        item->Type = type;
        std::string label = source + ": " + key + "[" + std::to_string(i) + "]";
        if (!list[i].is_object()) {
            out.Problems.push_back(label + ": must be an object (left out)");
        } else {
            // Done before the Entry is built, as that copies the label; the messages below then
            // carry the name as well as the index.
            if (list[i].contains("name") && list[i]["name"].is_string()) label += " (\"" + list[i]["name"].get<std::string>() + "\")";
            Entry e{list[i], label, out};
            e.Known({"name", "sprite", "lockSprite", "outfit", "unlockBy", "price", "levelLimit", "total", "desc"});
            // Values go into locals first and reach the item only when all checks have passed, so
            // a rejected entry leaves nothing half-filled in its placeholder.
            const std::string sprite = e.Sprite("sprite", true);
            const std::string lockSprite = e.Sprite("lockSprite", false);
            const std::string outfit = e.Text("outfit", false);
            UnlockConditions by = UnlockConditions::Coin;
            if (!list[i].contains("unlockBy")) e.Problem("\"unlockBy\" is missing");
            else if (!EnumByName(list[i]["unlockBy"], kConditions, by))
                e.Problem("\"unlockBy\" is " + list[i]["unlockBy"].dump() + ", not one of " + Join(kConditions, 6));
            const int price = e.Int("price", false, 0, 0);
            const int levelLimit = e.Int("levelLimit", false, 0, 0);
            const int total = e.Int("total", false, 1, 0);
            const std::string desc = e.Text("desc", false);
            if (!e.bad) {
                item->AvatarSprite = sprite;
                item->AvatarSpriteLock = lockSprite;
                item->MainMaterial = outfit;
                item->UnlockBy = by;
                item->ValueInCoin = price;
                item->LevelLimit = levelLimit;
                item->UCTotal = total;
                item->UCDesc = desc;
                items.push_back(item);
                // Skips the placeholder code below, which is reached by entries that are not
                // objects or have a problem.
                continue;
            }
        }
        // Kept in its place so the IDs after it do not move: a card nobody can get.
        item->UnlockBy = UnlockConditions::ComingSoon;
        item->UCDesc = "Coming soon";
        items.push_back(item);
    }
    return items;
}

}  // namespace

ItemContent ReadItemContent(std::string_view text, const std::string& source) {
    ItemContent out;
    std::string problem;
    const std::optional<Json> parsed = engine::ParseJsonText(text, problem);
    if (!parsed || !parsed->is_object()) {
        out.Problems.push_back(source + ": " + (parsed ? std::string("not a JSON object") : problem) + "; no items loaded");
        return out;
    }
    const Json& root = *parsed;
    // Unknown top-level keys are only reported; the known lists still load.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "skins" && it.key() != "headsets" && it.key() != "dailyBonus" && it.key() != "levels")
            out.Problems.push_back(source + ": unknown key \"" + it.key() + "\" ignored");
    out.Skins = ReadItems(root, "skins", ItemType::Skin, source, out);
    out.Headsets = ReadItems(root, "headsets", ItemType::Weapon, source, out);

    if (root.contains("dailyBonus")) {
        const Json& days = root["dailyBonus"];
        if (!days.is_array()) out.Problems.push_back(source + ": \"dailyBonus\" must be a list (none loaded)");
        // The list test is repeated in the condition because size() on a JSON object counts its
        // members and on a number gives 1, so the loop would otherwise run on a non-list.
        for (size_t i = 0; days.is_array() && i < days.size(); ++i) {
            Entry e{days[i], source + ": dailyBonus[" + std::to_string(i) + "]", out};
            if (!days[i].is_object()) {
                e.Problem("must be an object");
                continue;
            }
            e.Known({"type", "value"});
            DailyBonusItem day;
            if (!days[i].contains("type")) e.Problem("\"type\" is missing");
            else if (!EnumByName(days[i]["type"], kBonusTypes, day.Type))
                e.Problem("\"type\" is " + days[i]["type"].dump() + ", not one of " + Join(kBonusTypes, 3));
            day.Value = e.Int("value", true, 0, 0);
            // For a skin bonus the value is an index into Skins: with 4 skins, 3 passes and 4 is
            // reported. Placeholder cards count as well, since they take up a place.
            if (!e.bad && day.Type == DailyBonusType::Skin && (size_t(day.Value) >= out.Skins.size()))
                e.Problem("skin " + std::to_string(day.Value) + " is not in \"skins\"");
            // Dropped days close the gap: if the second of three is bad, the third becomes
            // DailyBonus[1].
            if (!e.bad) out.DailyBonus.push_back(day);
        }
    }

    if (root.contains("levels")) {
        const Json& levels = root["levels"];
        if (!levels.is_array()) out.Problems.push_back(source + ": \"levels\" must be a list (none loaded)");
        for (size_t i = 0; levels.is_array() && i < levels.size(); ++i) {
            Entry e{levels[i], source + ": levels[" + std::to_string(i) + "] (level " + std::to_string(i + 1) + ")", out};
            e.outcome = " (the level shows without its picture)";
            LevelContent level;
            if (levels[i].is_object()) {
                e.Known({"picture", "theme", "goal"});
                level.Picture = e.Sprite("picture", true);
                level.Theme = e.Int("theme", false, 0, 0);
                level.Goal = ReadGoal(levels[i], e.label, out);
            } else {
                e.Problem("must be an object");
            }
            // A level keeps its number whatever is wrong with it: it shows without a picture.
            if (e.bad) level = LevelContent{.Goal = level.Goal};
            // Runs for bad entries too, so Levels[i] is always level i + 1. The reset above also
            // puts Theme back to 0, even if only the picture was wrong, but carries the goal over.
            out.Levels.push_back(level);
        }
    }
    return out;
}

ItemContent LoadItemContent(const std::string& relativePath) {
    ItemContent out;
    if (auto text = engine::Resources::ReadText(relativePath)) out = ReadItemContent(*text, relativePath);
    else out.Problems.push_back(relativePath + ": cannot be read; the shop, the daily bonus and the level list are empty");
    for (const auto& p : out.Problems) {
        // Severity is read from the wording, so rephrasing the "ignored" messages above would turn
        // them into errors.
        if (p.find("ignored") != std::string::npos) engine::Log::Warning(p);
        else engine::Log::Error(p);
    }
    return out;
}

}  // namespace game
