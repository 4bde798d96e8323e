#include "game/services/DataController.h"

#include <cmath>
#include <limits>

#include "engine/core/Calendar.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "game/services/AssetController.h"
#include "game/services/Constants.h"
#include "game/services/GlobalController.h"

namespace game {
namespace {

// A damaged record's text is kept under `base`, then "<base>-2", "<base>-3", ...:
// never over an earlier copy, at most kMostCopies of them, and a text already
// kept under one of them is not kept twice. The key it is under, or "" when
// every place is taken by other texts.
constexpr int kMostCopies = 8;
std::string KeepCopy(const std::string& base, const std::string& text) {
    auto& prefs = engine::Prefs();
    for (int n = 1; n <= kMostCopies; ++n) {
        const std::string key = n == 1 ? base : base + "-" + std::to_string(n);
        if (!prefs.HasKey(key)) {
            prefs.SetString(key, text);
            return key;
        }
        if (prefs.TypeOf(key) == engine::PrefType::Text && prefs.GetString(key) == text) return key;
    }
    return {};
}

std::string WhereKept(const std::string& what, const std::string& key, const std::string& base) {
    return key.empty() ? "no copy of " + what + " kept: " + std::to_string(kMostCopies) + " copies under " + base +
                             "... already hold other texts"
                       : what + " is kept under " + key;
}

// Reads a record text. A text that is not a JSON object gives a fresh record;
// the text itself is kept (KeepCopy, "<key>.corrupt") so nothing the player had is lost.
// A member or list element of the wrong type is left out (the member keeps its
// first-run value, a list its other elements), each one is named, and the text
// as stored is kept (KeepCopy, "<key>.dropped").
template <class Record>
bool ReadRecord(const std::string& key, const std::string& text, Record& out) {
    std::vector<std::string> problems;
    if (engine::FromJson(text, out, &problems)) {
        for (const auto& p : problems) engine::Log::Warning("saved record " + key + ": " + p);
        if (!problems.empty()) {
            const std::string kept = KeepCopy(key + ".dropped", text);
            engine::Log::Warning("saved record " + key + ": " + WhereKept("the record as stored", kept, key + ".dropped"));
        }
        return true;
    }
    const std::string kept = KeepCopy(key + ".corrupt", text);
    engine::Log::Error("saved record " + key + " is not valid JSON; starting a fresh one (" +
                       WhereKept("the old text", kept, key + ".corrupt") + ")");
    out = Record{};
    return false;
}

bool Flag(const char* key, int absent) { return engine::Prefs().GetInt(key, absent) == 1; }

}  // namespace

void DataController::OnCreated() {
    // A second copy (the splash opened again) must not load over the live records.
    if (!Register()) return;
    dataName = Constants::PackageName() + ".gamedata";
    statsName = Constants::PackageName() + ".gamestats";
    LoadData();
}

void DataController::LoadData() {
    auto& prefs = engine::Prefs();
    auto* catalogue = AssetController::Instance();
    const size_t skins = catalogue ? catalogue->ListSkinSprites.size() : 0;
    const size_t headsets = catalogue ? catalogue->ListHeadsetSprites.size() : 0;

    const int marker = prefs.GetInt(kResetMarker, 1);
    prefs.SetInt(kResetMarker, 0);
    const std::string text = marker == 1 ? std::string() : prefs.GetString(dataName, "");

    GameData data;
    bool fresh = text.empty();
    if (!fresh && !ReadRecord(dataName, text, data)) fresh = true;
    if (fresh) {
        data = GameData{};
        data.SkinIDs = {0};
        data.Levels = {1};
        data.SkinUnlockProgress.assign(skins, 0);
        data.LastUnlockItemByLevel = -1;
        data.WeaponUnlockProgress.assign(headsets, 0);
    }
    Data = std::move(data);

    if (Data.Levels.empty()) {
        // A damaged LevelIndex (say 2^31 - 1) must not fill memory; no player finishes this many levels.
        constexpr int kMostLevels = 100000;
        if (Data.LevelIndex > kMostLevels + 1)
            engine::Log::Warning("saved record " + dataName + ": LevelIndex " + std::to_string(Data.LevelIndex) +
                                 " is too large to list its finished levels; listing the first " +
                                 std::to_string(kMostLevels));
        for (int level = 1; level < Data.LevelIndex && level <= kMostLevels; ++level) Data.Levels.push_back(level);
    }

    if (Data.SkinUnlockProgress.size() < skins) Data.SkinUnlockProgress.resize(skins, 0);
    if (catalogue)
        for (size_t id = 0; id < Data.SkinUnlockProgress.size(); ++id)
            catalogue->UpdateSkinItemUC(int(id), Data.SkinUnlockProgress[id], false);
    if (Data.WeaponUnlockProgress.size() < headsets) Data.WeaponUnlockProgress.resize(headsets, 0);
    if (catalogue)
        for (size_t id = 0; id < Data.WeaponUnlockProgress.size(); ++id)
            catalogue->UpdateWeaponItemUC(int(id), Data.WeaponUnlockProgress[id], false);

    const std::string statsText = prefs.GetString(statsName, "");
    Stats = GameStats{};
    if (!statsText.empty()) ReadRecord(statsName, statsText, Stats);

    RateCancel = prefs.GetInt("CancelRateUs", 0);
    GlobalController::IsRated = Flag("RateUs", 0);
    GlobalController::IsTutDone = Flag("TutDone", 0);
    GlobalController::IsHapticOn = Flag("IsHapticOn", 1);
    GlobalController::IsSoundOn = Flag("IsSoundOn", 1);
    GlobalController::IsBgmOn = Flag("IsBgmOn", 1);
    GlobalController::LoginDay = prefs.GetInt("LoginDay", 0);
    GlobalController::RewardDay = prefs.GetInt("RewardDay", -1);

    LastLogin = prefs.GetString("LastLogin", "");
    const engine::DateTime today = engine::Calendar::Today();
    const std::string todayText = engine::Calendar::FormatDateTime(today);
    if (LastLogin.empty()) {
        prefs.SetString("LastLogin", todayText);
        return;
    }
    const auto last = engine::Calendar::ParseDateTime(LastLogin);
    if (!last) engine::Log::Warning("the last login date \"" + LastLogin + "\" cannot be read; counting today as a new day");
    // An unreadable date counts as a new day: the player gets the day rather than losing it.
    const double days = last ? std::trunc(engine::DaysBetween(*last, today)) : 1.0;
    if (days < 1) {
        GlobalController::IsDailyShown = true;
        return;
    }
    GlobalController::IsDailyShown = false;
    const int loginDay = GlobalController::LoginDay;
    prefs.SetInt("LoginDay", loginDay < std::numeric_limits<int>::max() ? loginDay + 1 : loginDay);  // never wraps
    prefs.SetString("LastLogin", todayText);
}

void DataController::SaveData() {
    engine::Prefs().SetString(dataName, engine::ToJson(Data));
    engine::Prefs().Save();
}

void DataController::SaveStats() {
    engine::Prefs().SetString(statsName, engine::ToJson(Stats));
    engine::Prefs().Save();
}

void DataController::ListFields(engine::FieldVisitor& f) {
    f.Record("Data", engine::ToJson(Data));
    f.Record("Stats", engine::ToJson(Stats));
    f.Value("RateCancel", RateCancel);
    f.Value("LastLogin", LastLogin);
}

}  // namespace game
