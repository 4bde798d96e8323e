/*
 * Runs the daily reward panel from the decision to open it until it closes. CheckAndShow picks the
 * current day and Show builds the cards; Claim pays that day, stores it as rewarded and leads,
 * after a delay or the coin count, to ShowClaimNext. From there a rewarded video goes through
 * ClaimNext back into Claim, or the panel hides. LoginDay and RewardDay, static in
 * GlobalController, decide whether a reward is due, while currentDayData and nextDayData carry the
 * reward being paid and the one on offer.
 */
#include "game/ui/UIDailyBonus.h"

#include <cmath>
#include <limits>

#include "engine/core/Catalogue.h"
#include "engine/core/Calendar.h"
#include "engine/core/PrefStore.h"
#include "game/services/AssetController.h"
#include "game/services/DataController.h"
#include "game/services/Extensions.h"
#include "game/services/GlobalController.h"
#include "game/ui/GameUIController.h"

namespace game {
namespace {
void SetShown(const engine::Ref<engine::Object>& o, bool shown) {
    if (o) o->SetActive(shown);
}
}  // namespace

// ---------------------------------------------------------------- card

void UIDailyBonusItem::SetUp(int day, int current, const DailyBonusItem& item) {
    // Kept on the card because SetClaimed later reads the reward's type and skin ID from it.
    Data = item;
    if (txtDay) txtDay->SetTr("Day %d", {std::to_string(day)});
    if (txtValue) txtValue->Text = std::to_string(item.Value);
    const bool skin = item.Type == DailyBonusType::Skin;
    if (avatar) {
        avatar->GetObject().SetActive(skin);
        // For a skin, Value is also an index into the skin list, so it is checked against both
        // ends; outside them the image keeps the sprite it has.
        if (skin)
            if (auto* assets = AssetController::Instance();
                assets && item.Value >= 0 && size_t(item.Value) < assets->ListSkinItemData.size())
                avatar->Sprite = assets->ListSkinItemData[size_t(item.Value)]->AvatarSprite;
    }
    SetShown(coinIcon, item.Type == DailyBonusType::Coin);
    // Days count from 0: with current at 2, cards 0 and 1 are checked, card 2 is marked and later
    // cards get neither.
    SetShown(checkMark, day < current);
    SetShown(currentMark, day == current);
}

void UIDailyBonusItem::SetClaimed() {
    SetShown(checkMark, true);
    SetShown(currentMark, false);
    // The skin itself is granted here; UIDailyBonus::Claim pays only coins.
    if (Data.Type == DailyBonusType::Skin) {
        if (auto* assets = AssetController::Instance()) assets->UnlockSkin(Data.Value);
        if (effectGet) effectGet->Play();
    }
}

void UIDailyBonusItem::ListFields(engine::FieldVisitor& f) {
    f.Ref("txtDay", txtDay);
    f.Ref("txtValue", txtValue);
    f.Ref("avatar", avatar);
    f.Ref("coinIcon", coinIcon);
    f.Ref("checkMark", checkMark);
    f.Ref("currentMark", currentMark);
    f.Ref("effectGet", effectGet);
    f.Enum("Type", Name(Data.Type));
    f.Value("Value", Data.Value);
}

// ---------------------------------------------------------------- panel

int UIDailyBonus::CurrentDayOf(int loginDay) const {
    const int n = int(listDailyBonusItemData.size());
    if (n == 0) return -1;
    // Handled apart because m below would be 0, and a modulo by zero is undefined.
    if (n == 1) return 0;
    const int m = n - 1;
    // With 8 records m is 7, so login day 9 gives day 2. In C++ the remainder of a negative number
    // is negative or zero, hence the added m: -1 gives (-1 + 7) % 7 = 6.
    return ((loginDay % m) + m) % m;  // a damaged negative counter still lands on a day
}

void UIDailyBonus::CheckAndShow() {
    if (GlobalController::IsDailyShown) return;
    // Set ahead of the tests below, so a call that ends at one of them uses up the check as well.
    GlobalController::IsDailyShown = true;
    if (const auto* data = DataController::Instance(); data && !data->LastLogin.empty()) {
        // An unreadable date counts as a new day, as the saved game counts it.
        if (const auto last = engine::Calendar::ParseDateTime(data->LastLogin))
            if (std::trunc(engine::DaysBetween(*last, engine::Calendar::Today())) < 1) return;
    }
    // Claim makes the two equal, so a rewarded day stops here until LoginDay moves on.
    if (GlobalController::RewardDay >= GlobalController::LoginDay) return;
    if (listDailyBonusItemData.empty()) return;
    currentDay = CurrentDayOf(GlobalController::LoginDay);
    Show();
}

void UIDailyBonus::Show() {
    // The cards, the opening animation and the reward records are set up only while the card list
    // is empty; the balance and the scrolling below are done on every call.
    if (listDailyBonusItems.empty() && dailyBonusItemPrefab && grid) {
        const int n = int(listDailyBonusItemData.size());
        for (int day = 0; day < n; ++day) {
            engine::Object& copy = GetEngine().Copy(dailyBonusItemPrefab->GetObject(), grid.Get());
            copy.SetActive(true);
            copy.SetName("Day_" + std::to_string(day));
            auto* card = copy.GetComponent<UIDailyBonusItem>();
            card->SetUp(day, currentDay, listDailyBonusItemData[size_t(day)]);
            listDailyBonusItems.emplace_back(card);
        }
        engine::TweenSystem& tweens = GetEngine().Tweens();
        if (content) content->SetLocalScale(engine::Vec3::One() * 0.6f);
        if (canvas) {
            // The callback tests its own Ref because the group may be gone when the fade ends.
            // Input is let in only then, so a half-visible panel takes no press.
            engine::Ref<engine::Group> panel = canvas;
            tweens.Alpha(canvas->GetObject(), 1, 0.2).OnComplete([panel] { if (panel) panel->SetTakesInput(true); });
        }
        if (content) tweens.Scale(*content, engine::Vec3::One(), 0.2);
        SetRewardData();
    }
    // The balance the claim counts up from is the player's, not the label's placeholder.
    if (const auto* data = DataController::Instance(); data && txtCoin) txtCoin->Text = std::to_string(data->Data.Coin);
    StartRoutine(CoReposition());
}

engine::Routine UIDailyBonus::CoReposition() {
    // Lets a frame pass before measuring, as Show may have created the cards just now. The checks
    // come after the wait because they must hold in the later frame.
    co_await engine::NextFrame();
    if (!scroll || !scroll->Content || currentDay < 0 || size_t(currentDay) >= listDailyBonusItems.size()) co_return;
    const auto& card = listDailyBonusItems[size_t(currentDay)];
    if (!card) co_return;
    const engine::Vec2 to = Extensions::GetSnapToPositionToBringChildIntoView(*scroll, card->GetObject());
    GetEngine().Tweens().MoveLocalY(*scroll->Content, to.y, 0.4);
}

void UIDailyBonus::SetRewardData() {
    const int n = int(listDailyBonusItemData.size());
    if (currentDay < 0 || currentDay >= n) return;
    currentDayData = listDailyBonusItemData[size_t(currentDay)];
    // Past the last record there is no next day; a Value of -1 marks that, and ShowClaimNext reads
    // it. Type is left as it was.
    if (currentDay < n - 1) nextDayData = listDailyBonusItemData[size_t(currentDay + 1)];
    else nextDayData.Value = -1;
}

void UIDailyBonus::Claim() {
    // Hidden before anything is paid, so that a second press cannot claim the same day again.
    SetShown(btnClaim, false);
    if (currentDay >= 0 && size_t(currentDay) < listDailyBonusItems.size())
        if (auto& card = listDailyBonusItems[size_t(currentDay)]) card->SetClaimed();
    auto* data = DataController::Instance();
    switch (currentDayData.Type) {
        case DailyBonusType::Skin: StartRoutine(CoShowClaimNextLater(0.3)); break;
        case DailyBonusType::Coin:
            if (data) {
                engine::Ref<UIDailyBonus> self = this;
                // The counter is given the old and the new total, so the balance must be raised
                // after this call: 100 coins and a reward of 50 count from 100 to 150. Its
                // callback carries the panel on to the next offer.
                if (auto* ui = GameUIController::Instance())
                    ui->UpdateCoin(txtCoin.Get(), data->Data.Coin, data->Data.Coin + currentDayData.Value, 0.3f,
                                   [self] { if (self) self->ShowClaimNext(); });
                else
                    StartRoutine(CoShowClaimNextLater(0.3));
                data->Data.Coin += currentDayData.Value;
            }
            break;
        // A booster grants nothing yet; the panel still goes on as after any claim.
        case DailyBonusType::Booster: StartRoutine(CoShowClaimNextLater(0.3)); break;
    }
    // Closes the day for CheckAndShow. After ClaimNext, LoginDay is already one higher, so the day
    // taken in advance is closed with it. The save below follows the payment so that it finds the
    // new balance.
    GlobalController::RewardDay = GlobalController::LoginDay;
    engine::Prefs().SetInt("RewardDay", GlobalController::RewardDay);
    if (data) data->SaveData();
}

engine::Routine UIDailyBonus::CoShowClaimNextLater(double seconds) {
    co_await engine::WaitSeconds(seconds);
    ShowClaimNext();
}

void UIDailyBonus::ShowClaimNext() {
    // Only a negative Value means no offer; a record worth 0 is still offered.
    if (nextDayData.Value < 0) {
        Invoke("Hide", [this] { Hide(); }, 1.0);
        return;
    }
    SetShown(btnClaimNext, true);
    if (btnSkip) btnSkip->GetObject().SetActive(true);
    // The name must match the one in ClaimNext's CancelInvoke, or the skip control would still
    // fade in there.
    Invoke("ShowButtonSkip", [this] { ShowButtonSkip(); }, 3.0);
}

void UIDailyBonus::ShowButtonSkip() {
    if (!btnSkip) return;
    engine::Ref<engine::Group> skip = btnSkip;
    GetEngine().Tweens().Alpha(btnSkip->GetObject(), 1, 0.5).OnComplete([skip] { if (skip) skip->SetTakesInput(true); });
}

void UIDailyBonus::WatchAdsClaimNext() {
    auto* global = GlobalController::Instance();
    if (!global) return;
    // The video may end after the panel is gone, so the callback holds a Ref and tests it.
    engine::Ref<UIDailyBonus> self = this;
    global->ShowRewardedVideo([self] { if (self) self->ClaimNext(); }, "DailyBonusClaimNext");
}

void UIDailyBonus::ClaimNext() {
    CancelInvoke("ShowButtonSkip");
    SetShown(btnClaimNext, false);
    // Stops at the largest int, since signed overflow is undefined.
    if (GlobalController::LoginDay < std::numeric_limits<int>::max()) GlobalController::LoginDay += 1;
    currentDay = CurrentDayOf(GlobalController::LoginDay);
    SetRewardData();
    // Must follow SetRewardData, which may have filled in another next day. Overwriting it limits
    // the advance to one day and makes the coming Claim end in Hide.
    nextDayData.Value = -1;
    Claim();
}

void UIDailyBonus::Hide() {
    engine::TweenSystem& tweens = GetEngine().Tweens();
    if (canvas) {
        // Input goes first, so no button can be pressed during the fade.
        canvas->SetTakesInput(false);
        tweens.Alpha(canvas->GetObject(), 0, 0.2);
    }
    engine::Ref<engine::Object> self = &GetObject();
    // The object stays active until the shrinking ends; without content there is nothing to wait
    // for, and it goes at once.
    if (content) tweens.Scale(*content, engine::Vec3::One() * 0.6f, 0.2).OnComplete([self] { if (self) self->SetActive(false); });
    else GetObject().SetActive(false);
}

void UIDailyBonus::ListFields(engine::FieldVisitor& f) {
    f.Ref("dailyBonusItemPrefab", dailyBonusItemPrefab);
    f.Ref("scroll", scroll);
    f.Ref("grid", grid);
    f.Ref("canvas", canvas);
    f.Ref("content", content);
    f.Ref("btnClaim", btnClaim);
    f.Ref("btnClaimNext", btnClaimNext);
    f.Ref("btnSkip", btnSkip);
    f.Ref("txtCoin", txtCoin);
    f.Refs("listDailyBonusItems", listDailyBonusItems);
    f.Value("listDailyBonusItemData", int(listDailyBonusItemData.size()));
    f.Value("currentDay", currentDay);
    f.Enum("currentDayType", Name(currentDayData.Type));
    f.Value("currentDayValue", currentDayData.Value);
    f.Enum("nextDayType", Name(nextDayData.Type));
    f.Value("nextDayValue", nextDayData.Value);
    f.Value("canvasAlpha", canvas ? canvas->Alpha : 0.0f);
    f.Value("TakesInput", canvas ? canvas->TakesInput() : false);
    f.Value("claimShown", btnClaim && btnClaim->ActiveSelf());
    f.Value("claimNextShown", btnClaimNext && btnClaimNext->ActiveSelf());
    f.Value("skipAlpha", btnSkip ? btnSkip->Alpha : 0.0f);
}

}  // namespace game
