// Damaged catalogue files: every problem names the file, the rest of the
// catalogue loads, and what loads is a catalogue the stage can play.
#include <gtest/gtest.h>

#include <cmath>

#include "game/content/CatalogueLoader.h"
#include "tests/game/content/CatalogueFixture.h"
#include "tests/kit/Damaged.h"

namespace {
using namespace cataloguetest;
using engine::LogLevel;
using game::CatalogueCheck;

class CatalogueRobustnessTest : public ContentFolder {
protected:
    // What the game's read promises for each theme it keeps.
    static void ExpectPlayable(const game::BeatCatalogueData& cat, const std::string& what) {
        ASSERT_EQ(cat.listThemeBeats.size(), cat.listThemeHumans.size()) << what;
        for (size_t t = 0; t < cat.listThemeBeats.size(); ++t) {
            const game::ThemeBeat& theme = cat.listThemeBeats[t];
            EXPECT_FALSE(theme.Name.empty()) << what;
            EXPECT_TRUE(std::isfinite(theme.Tempo) && theme.Tempo >= 0) << what;
            const auto& humans = cat.listThemeHumans[t].Humans;
            EXPECT_TRUE(humans.size() >= 5 && humans.size() <= 7) << what;
            for (const auto& h : humans) {
                EXPECT_TRUE(std::isfinite(h.X) && std::isfinite(h.Y)) << what;
                EXPECT_FALSE(h.Skin.empty()) << what;
            }
            ASSERT_FALSE(theme.Beats.empty()) << what;
            for (const game::BeatItemData& b : theme.Beats) {
                if (b.LeftOut) continue;  // a place kept, never shown
                ASSERT_FALSE(b.VersePaths.empty()) << what;
                EXPECT_FALSE(b.VersePaths.front().empty()) << what;
                EXPECT_EQ(b.Verses.size(), b.VersePaths.size()) << what;
                for (const std::string& p : {b.IconOn, b.IconOff, b.imgHumanIdle, b.imgHumanInActive, b.animActivePath})
                    EXPECT_TRUE(engine::Resources::Exists(p)) << what << ": " << p;
            }
        }
    }

    // Refused or loaded as the authoring tool's read sees it; the game's read of the same text always
    // gives a playable catalogue.
    void Sweep(const std::vector<robust::Damaged>& cases, CatalogueCheck check) {
        robust::Sweep(cases, [&](const robust::Damaged& c, robust::Tally& tally) {
            engine::LogCapture log;
            const game::CatalogueReport report = game::ReadCatalogue(c.text, "cat.json", check);
            size_t errors = 0;
            for (const auto& p : report.Problems) {
                EXPECT_EQ(p.Text.rfind("cat.json: ", 0), 0u) << p.Text;
                errors += p.Level == LogLevel::Error;
            }
            // Whatever was lost was reported (a deleted entry is a smaller catalogue, not a damaged one).
            size_t beats = 0;
            for (const auto& t : report.Catalogue.listThemeBeats)
                for (const auto& b : t.Beats) beats += b.LeftOut ? 0 : 1;
            if (beats < 5 && c.what.rfind("deleted", 0) != 0) {
                EXPECT_GT(errors, 0u);
            }
            ExpectPlayable(report.Catalogue, c.what);

            // The authoring tool's read of the same text refuses it or keeps it whole, with a reason.
            std::vector<std::string> problems;
            const auto edit = game::ParseCatalogueForEditing(c.text, "cat.json", problems);
            tally.Count(edit.has_value());
            if (!edit) {
                ASSERT_FALSE(problems.empty());
                for (const auto& p : problems) EXPECT_EQ(p.rfind("cat.json: ", 0), 0u) << p;
            } else {
                std::vector<std::string> again;
                EXPECT_TRUE(game::ParseCatalogueForEditing(game::CatalogueFileText(*edit), "cat.json", again));
            }
        });
    }
};

TEST_F(CatalogueRobustnessTest, DamagedTextNamesTheFileAndKeepsWhatIsWhole) {
    Sweep(robust::DamagedTexts(Good().dump(1), 21), CatalogueCheck::PathsOnly);
}

TEST_F(CatalogueRobustnessTest, DamagedEntriesNameTheFileAndKeepWhatIsWhole) {
    Sweep(robust::DamagedJson(Good(), 22), CatalogueCheck::PathsOnly);
}

TEST_F(CatalogueRobustnessTest, TheFullReadOfDamagedEntriesDecodesOnlyWhatIsThere) {
    Sweep(robust::DamagedJson(Good(), 23, 60), CatalogueCheck::Full);
}

TEST_F(CatalogueRobustnessTest, DamagedFilesOnDiskGiveAnEmptyCatalogueAndAnError) {
    // Refused: no theme kept, and an error naming the file; loaded: what was whole is kept.
    robust::Sweep(robust::DamagedTexts(Good().dump(), 24, 6, 8), [&](const robust::Damaged& c, robust::Tally& tally) {
        kit::WriteFile(root / "catalogue.json", c.text);
        engine::LogCapture log;
        const game::BeatCatalogueData cat = game::LoadCatalogue("catalogue.json", CatalogueCheck::PathsOnly);
        ExpectPlayable(cat, c.what);
        tally.Count(!cat.listThemeBeats.empty());
        if (cat.listThemeBeats.size() < 2) {
            bool named = false;
            for (const auto& line : log.Lines())
                named = named || (line.level == LogLevel::Error && line.text.rfind("catalogue.json: ", 0) == 0);
            EXPECT_TRUE(named);
        }
    });
}

}  // namespace
