// UIDailyBonus: the daily login bonus. Once per launch, on a login day not yet
// rewarded (RewardDay < LoginDay), the panel opens with one card per day
// record, the days passed checked and the current day marked; Claim grants
// the day (coins counted up on the panel's label, or a skin unlocked and
// equipped), stores RewardDay and saves; then the next day is offered in
// advance for a rewarded video, with a skip control that fades in 3 s later;
// without a next offer the panel closes 1 s after the claim.
//
// Current day: LoginDay mod (N - 1) for N day records, so the last record is
// only ever the next-day offer. With one record that record is every day's
// and nothing is offered next; with none the panel never opens. A Booster day
// (no grant of its own) goes on like the others: offer or close.
//
//   bonus.CheckAndShow();                 // the home screen, after the saved game loaded
//   btnClaim -> Claim, btnClaimNext -> WatchAdsClaimNext, skip -> Hide
#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Group.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/ScrollView.h"
#include "game/Types.h"

namespace game {

// One day's reward.
struct DailyBonusItem {
    DailyBonusType Type = DailyBonusType::Coin;
    int Value = 0;  // coins, or the skin's ID (and its place in the catalogue's skin list)
};

constexpr std::string_view Name(DailyBonusType v) {
    constexpr std::string_view n[] = {"Coin", "Booster", "Skin"};
    return n[int(v)];
}

// One day card.
class UIDailyBonusItem : public engine::Component {
    QUIV_COMPONENT(UIDailyBonusItem)
public:
    engine::Ref<engine::Label> txtDay, txtValue;
    engine::Ref<engine::Image> avatar;
    engine::Ref<engine::Object> coinIcon, checkMark, currentMark;
    engine::Ref<engine::ParticleEffect> effectGet;
    DailyBonusItem Data;

    void SetUp(int day, int currentDay, const DailyBonusItem& item);
    void SetClaimed();

    void ListFields(engine::FieldVisitor& f) override;
};

class UIDailyBonus : public engine::Component {
    QUIV_COMPONENT(UIDailyBonus)
public:
    std::vector<DailyBonusItem> listDailyBonusItemData;
    engine::Ref<UIDailyBonusItem> dailyBonusItemPrefab;
    engine::Ref<engine::ScrollView> scroll;
    engine::Ref<engine::Object> grid;
    engine::Ref<engine::Group> canvas;
    engine::Ref<engine::Object> content;
    engine::Ref<engine::Object> btnClaim;
    engine::Ref<engine::Object> btnClaimNext;
    engine::Ref<engine::Group> btnSkip;
    engine::Ref<engine::Label> txtCoin;
    std::vector<engine::Ref<UIDailyBonusItem>> listDailyBonusItems;
    DailyBonusItem currentDayData;
    DailyBonusItem nextDayData;
    int currentDay = 0;

    // The current day for a login day (the rule above); -1 without records.
    int CurrentDayOf(int loginDay) const;

    void CheckAndShow();
    void Show();
    void Claim();
    void WatchAdsClaimNext();
    void ClaimNext();
    void ShowClaimNext();
    void ShowButtonSkip();
    void Hide();
    void SetRewardData();

    void ListFields(engine::FieldVisitor& f) override;

private:
    engine::Routine CoReposition();
    engine::Routine CoShowClaimNextLater(double seconds);
};

}  // namespace game
