// The daily bonus in the menu layout: when it opens, which day is current,
// what a claim grants and stores, the next-day offer by video and its skip control.
#include <gtest/gtest.h>

#include "engine/core/PrefStore.h"
#include "game/ui/UIDailyBonus.h"
#include "tests/game/ui/MenuFixture.h"

namespace {
using game::GlobalController;
using game::UIDailyBonus;
using menutest::Items;

// This fixture stores no RewardDay in advance, unlike the other menu tests, so the bonus panel can
// open by itself on Launch.
class DailyBonusTest : public menutest::MenuFixture {
protected:
    UIDailyBonus& Bonus() { return Get<UIDailyBonus>("DailyBonus"); }
    // Open means both fully faded in and accepting touches; a panel that is visible but still
    // blocked does not count.
    bool Open() { return Bonus().canvas->Alpha > 0.99f && Bonus().canvas->TakesInput(); }
    int Coins() { return Data().Data.Coin; }
    std::string PanelCoins() { return Bonus().txtCoin->Text; }
};

TEST_F(DailyBonusTest, FirstLaunchClaimsDayZeroCountsTheCoinsUpStoresRewardDayThenOffersDayOne) {
    Launch();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Bonus().currentDay, 0);
    EXPECT_TRUE(Shown("DailyBonus/Box/List/Viewport/Content/Day_0/Current"));
    EXPECT_FALSE(Shown("DailyBonus/Box/List/Viewport/Content/Day_1/Current"));
    // Set after the launch and before the claim, so the label has to count from 40 to 140 and not
    // from the balance it first showed.
    Data().Data.Coin = 40;
    Press("DailyBonus/Box/Claim");
    EXPECT_EQ(Coins(), 140) << "the balance changes at once";
    EXPECT_FALSE(Shown("DailyBonus/Box/Claim"));
    EXPECT_TRUE(Shown("DailyBonus/Box/List/Viewport/Content/Day_0/Check"));
    // The fallback of -5 tells a stored day 0 apart from no entry at all.
    EXPECT_EQ(engine::Prefs().GetInt("RewardDay", -5), 0);
    EXPECT_NE(engine::Prefs().GetString("com.quiv.game.gamedata").find("\"Coin\":140"), std::string::npos) << "saved";
    // The count takes about 0.3 s: at 0.15 s the label is strictly between the two values, and at
    // 0.35 s it has arrived and the offer is up.
    Seconds(0.15);
    const int midway = std::stoi(PanelCoins());
    EXPECT_GT(midway, 40);
    EXPECT_LT(midway, 140);
    Seconds(0.2);
    EXPECT_EQ(PanelCoins(), "140");
    EXPECT_TRUE(Shown("DailyBonus/Box/ClaimNext")) << "day 1 offered for a video";
    EXPECT_EQ(Bonus().nextDayData.Value, 150);
}

TEST_F(DailyBonusTest, OpensOnlyOnALaterDayThatIsNotRewardedAndAtMostOncePerLaunch) {
    Launch();
    Press("DailyBonus/Box/Claim");
    Seconds(1);
    Launch();  // the same day
    EXPECT_FALSE(Open());
    // The launch counts as checked even though the panel stayed closed.
    EXPECT_TRUE(GlobalController::IsDailyShown);
    SetDay(2026, 12, 24);
    Launch();  // LoginDay counts the later day from the next launch on
    EXPECT_FALSE(Open()) << "the second login day still has LoginDay 0, already rewarded";
    SetDay(2026, 12, 25);
    Launch();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Bonus().currentDay, 1);
    EXPECT_TRUE(Shown("DailyBonus/Box/List/Viewport/Content/Day_0/Check"));
    Bonus().CheckAndShow();  // a second check in the launch does nothing
    // Seven items and not fourteen: the repeated check must not build the list a second time.
    EXPECT_EQ(Bonus().listDailyBonusItems.size(), 7u);
}

TEST_F(DailyBonusTest, ThePanelOpensShowingThePlayersBalance) {
    Launch();
    Press("DailyBonus/Box/Claim");  // 100 coins
    Seconds(1);
    SetDay(2026, 12, 24);
    Launch();
    SetDay(2026, 12, 25);
    Launch();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(PanelCoins(), "100") << "before the claim";
    Press("DailyBonus/Box/Claim");
    Seconds(0.5);
    EXPECT_EQ(PanelCoins(), "250");
}

TEST_F(DailyBonusTest, TheCurrentDayCyclesThroughAllButTheLastRecord) {
    Launch();
    // The last record is left out, so the divisor is records - 1: with 7 records, day 8 gives 8
    // mod 6 = 2, and -1 is brought up to 5. One record would make the divisor 0 and gives day 0
    // directly; no records give -1.
    struct Case { int records, loginDay, day; } cases[] = {
        {7, 0, 0}, {7, 5, 5}, {7, 6, 0}, {7, 8, 2}, {7, -1, 5},  // a damaged negative counter still lands on a day
        {2, 3, 0}, {1, 4, 0}, {0, 2, -1},
    };
    for (const auto& c : cases) {
        // Empty records will do, because only their number enters the calculation.
        Bonus().listDailyBonusItemData.assign(size_t(c.records), {});
        EXPECT_EQ(Bonus().CurrentDayOf(c.loginDay), c.day) << c.records << " records, login day " << c.loginDay;
    }
}

TEST_F(DailyBonusTest, ClaimingTheLastOfferByVideoGrantsDayZeroAndCloses) {
    // These entries stand for a player who has come back on login day 5 with day 4 rewarded last.
    // They are stored before Launch, which reads them.
    engine::Prefs().SetInt("LoginDay", 5);
    engine::Prefs().SetInt("RewardDay", 4);
    engine::Prefs().SetString("LastLogin", "12/22/2026 00:00:00");
    Launch();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Bonus().currentDay, 5);
    Press("DailyBonus/Box/Claim");
    Seconds(0.4);
    EXPECT_EQ(Bonus().nextDayData.Value, 500) << "record 6, seen only as an offer";
    Press("DailyBonus/Box/ClaimNext");
    ASSERT_EQ(mediation.rewarded.size(), 1u);
    EXPECT_EQ(mediation.rewarded[0].second, "DailyBonusClaimNext");
    // Taken after the first claim has been paid, so the difference below is the reward of the
    // second claim alone.
    const int before = Data().Data.Coin;
    mediation.rewarded[0].first->Invoke();
    // Claiming the offer moves the login counter itself forward, and RewardDay follows to 6, so
    // the same day is not granted again.
    EXPECT_EQ(GlobalController::LoginDay, 6);
    EXPECT_EQ(Bonus().currentDay, 0) << "6 mod 6";
    EXPECT_EQ(Data().Data.Coin, before + 100);
    EXPECT_EQ(engine::Prefs().GetInt("RewardDay"), 6);
    EXPECT_TRUE(Shown("DailyBonus/Box/List/Viewport/Content/Day_0/Check"));
    // The count takes 0.3 s and the panel then waits 1 s, so at 1.2 s it is still there. The
    // further 0.4 s go past the end of the fade at 1.5 s.
    Seconds(0.3 + 0.9);
    EXPECT_TRUE(Bonus().GetObject().ActiveSelf());
    Seconds(0.4);
    EXPECT_FALSE(Bonus().GetObject().ActiveSelf()) << "closed 1 s after the count, then 0.2 s of fading";
}

TEST_F(DailyBonusTest, ASkinDayEquipsTheSkinPlaysTheEffectAndOffersTheNextDayLater) {
    engine::Prefs().SetInt("LoginDay", 3);
    engine::Prefs().SetInt("RewardDay", 2);
    engine::Prefs().SetString("LastLogin", "12/22/2026 00:00:00");
    Launch();
    ASSERT_EQ(Bonus().currentDay, 3);
    Press("DailyBonus/Box/Claim");
    EXPECT_EQ(Data().Data.SkinID, 7);
    // A skin given as a reward is marked unlocked by a progress of 1, and it is put on at once.
    EXPECT_EQ(Data().Data.SkinUnlockProgress[7], 1);
    EXPECT_TRUE(game::AssetController::Instance()->SkinItems[7]->IsUnlocked());
    EXPECT_TRUE(Get<engine::ParticleEffect>("DailyBonus/Box/List/Viewport/Content/Day_3/Confetti").IsPlaying());
    // No coins are counted on a skin day, yet the offer keeps a similar delay: it is absent after
    // 0.25 s and present after 0.35 s.
    Seconds(0.25);
    EXPECT_FALSE(Shown("DailyBonus/Box/ClaimNext"));
    Seconds(0.1);
    EXPECT_TRUE(Shown("DailyBonus/Box/ClaimNext"));
}

TEST_F(DailyBonusTest, TheSkipControlFadesInThreeSecondsAfterTheOfferAndOnlyThenTakesTouches) {
    Launch();
    Press("DailyBonus/Box/Claim");
    Seconds(0.35);  // the count ends, the offer shows
    auto& skip = Get<engine::Group>("DailyBonus/Box/Skip");
    // Just short of the three seconds the control is still invisible and blocked.
    Seconds(2.9);
    EXPECT_EQ(skip.Alpha, 0);
    EXPECT_FALSE(skip.TakesInput());
    // 3.25 s after the offer the fade is under way. A control that can be half seen must not take
    // touches yet, or a stray tap would close the offer.
    Seconds(0.35);
    EXPECT_GT(skip.Alpha, 0);
    EXPECT_FALSE(skip.TakesInput());
    Seconds(0.3);
    EXPECT_EQ(skip.Alpha, 1);
    EXPECT_TRUE(skip.TakesInput());
    Press("DailyBonus/Box/Skip");
    Seconds(0.3);
    EXPECT_FALSE(Bonus().GetObject().ActiveSelf());
}

TEST_F(DailyBonusTest, ABoosterDayAndASingleRecordStillLeadOutOfThePanel) {
    auto content = Items(1);
    Launch(content);
    ASSERT_TRUE(Open());
    Press("DailyBonus/Box/Claim");
    // 0.3 s of counting, 1 s of waiting and 0.2 s of fading make 1.5 s, so the panel is gone by
    // 1.6 s.
    Seconds(1.6);
    EXPECT_FALSE(Bonus().GetObject().ActiveSelf()) << "one record: nothing to offer next, so it closes";

    content = Items(3);
    content.DailyBonus[0] = {game::DailyBonusType::Booster, 1};
    // The claim above stored RewardDay 0. Without clearing it, the next launch would find the day
    // already rewarded and the panel would stay closed.
    engine::Prefs().DeleteAll();
    Launch(content);
    ASSERT_TRUE(Open());
    const int coins = Data().Data.Coin;
    Press("DailyBonus/Box/Claim");
    Seconds(0.35);
    EXPECT_EQ(Data().Data.Coin, coins) << "a booster grants no coins";
    EXPECT_EQ(engine::Prefs().GetInt("RewardDay", -5), 0);
    EXPECT_TRUE(Shown("DailyBonus/Box/ClaimNext")) << "and offers the next day like any claim";

    engine::Prefs().DeleteAll();
    // The entries are cleared once more, so the panel stays closed for lack of records and not
    // because the day was rewarded.
    Launch(Items(0));
    EXPECT_FALSE(Open()) << "no records: no panel";
}

}  // namespace
