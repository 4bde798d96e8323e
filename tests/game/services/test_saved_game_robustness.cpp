// Damaged saved-game texts in the preference store: the game starts, says
// which record it could not read, and its progress lists are ones it can use.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/JsonRecord.h"
#include "engine/core/Log.h"
#include "tests/game/services/ServicesFixture.h"
#include "tests/kit/Damaged.h"
#include "tests/kit/KillWriter.h"
#include "tests/kit/QuietLog.h"

namespace {
using gametest::ServicesFixture;

class SavedGameRobustnessTest : public ServicesFixture {
protected:
    kit::QuietLog quiet;
    static constexpr const char* kData = "com.quiv.game.gamedata";
    static constexpr const char* kStats = "com.quiv.game.gamestats";
    static void Catalogue(game::AssetController& a) {
        for (int i = 0; i < 3; ++i) a.ListSkinSprites.push_back("skin" + std::to_string(i));
        for (int i = 0; i < 2; ++i) a.ListHeadsetSprites.push_back("headset" + std::to_string(i));
    }
};

TEST_F(SavedGameRobustnessTest, ADamagedRecordIsNamedAndTheGameStartsWithUsableProgress) {
    game::GameData played;
    played.Coin = 40;
    played.LevelIndex = 4;
    played.Levels = {1, 2, 3};
    played.SkinIDs = {0, 2};
    played.SkinUnlockProgress = {1, 0, 1};
    played.WeaponUnlockProgress = {0, 0};
    played.DecoItemIDs = {"lamp"};
    const std::string valid = engine::ToJson(played);
    std::vector<robust::Damaged> cases = robust::DamagedTexts(valid, 41, 24, 48);
    for (auto& c : robust::DamagedJson(robust::Json::parse(valid), 42, 80)) cases.push_back(std::move(c));
    const std::string stats = engine::ToJson(game::GameStats{3, 120});
    size_t n = 0;
    // Refused: the record could not be read as a whole and is kept aside; loaded: it read as it stands.
    robust::Sweep(cases, [&](const robust::Damaged& c, robust::Tally& tally) {
        // The store holds only UTF-8; its setter refuses the rest.
        engine::Prefs().DeleteAll();
        engine::Prefs().SetInt(game::DataController::kResetMarker, 0);
        engine::Prefs().SetString(kData, c.text);
        engine::Prefs().SetString(kStats, n++ % 2 ? c.text : stats);
        const bool isObject = [&] {
            game::GameData probe;
            return engine::FromJson(c.text, probe);
        }();
        const bool stored = engine::Prefs().GetString(kData) == c.text;
        engine::LogCapture log;
        Start(Catalogue);
        const game::GameData& d = Data().Data;
        tally.Count(isObject && stored);
        if (!c.text.empty() && !isObject && stored) {
            EXPECT_TRUE(log.Contains(std::string("saved record ") + kData + " is not valid JSON"));
            EXPECT_EQ(engine::Prefs().GetString(std::string(kData) + ".corrupt"), c.text);
        }
        for (const auto& line : log.Lines()) {
            if (line.level != engine::LogLevel::Info && line.text.starts_with("saved record")) {
                EXPECT_TRUE(line.text.starts_with(std::string("saved record ") + kData) ||
                            line.text.starts_with(std::string("saved record ") + kStats))
                    << line.text;
            }
        }
        EXPECT_LE(d.Levels.size(), 100000u + valid.size());
        EXPECT_GE(d.SkinUnlockProgress.size(), 3u);
        EXPECT_GE(d.WeaponUnlockProgress.size(), 2u);
        // It saves back to a record that reads again as the same progress.
        Data().SaveData();
        game::GameData back;
        ASSERT_TRUE(engine::FromJson(engine::Prefs().GetString(kData), back));
        EXPECT_EQ(engine::ToJson(back), engine::ToJson(d));
    });
}

// kill -9 at moments spread over the saves of progress, statistics and settings:
// the next start always reads whole records of one generation or the next, and
// a save that finished is never lost.
TEST_F(SavedGameRobustnessTest, AKillAtAnyMomentOfASaveLeavesTheOldOrTheNewProgress) {
    constexpr int kKills = 100;
    Start(Catalogue);
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // After two finished generations, at a point of the next one spread over the rounds.
        const kit::Killed killed = kit::KillWriterDuring(2, double(round) / kKills, [&](const kit::Finished& finished) {
            for (int g = Data().Data.Coin + 1;; ++g) {
                Data().Data.Coin = g;
                Data().Data.Levels.assign(size_t(1 + g % 40), g);
                Data().SaveData();
                Data().Stats.GamePlayCount = g;
                Data().SaveStats();
                engine::Prefs().SetInt("IsSoundOn", g % 2);
                if (!engine::Prefs().Save()) ::_exit(2);
                finished(g);
            }
        });
        ASSERT_TRUE(killed.error.empty()) << killed.error;
        const int last = killed.last;

        engine::LogCapture log;
        ASSERT_TRUE(engine::Prefs().Load(dir.string()));
        Start(Catalogue);
        const int g = Data().Data.Coin;
        EXPECT_GE(g, last) << "a finished save is never lost";
        EXPECT_LE(g, last + 1);
        EXPECT_EQ(Data().Data.Levels, std::vector<int>(size_t(1 + g % 40), g)) << "one generation, whole";
        EXPECT_TRUE(Data().Stats.GamePlayCount == g || Data().Stats.GamePlayCount == g - 1) << Data().Stats.GamePlayCount;
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    }
}

}  // namespace
