/*
 * Builds one card per level and marks it from the saved progress, then passes presses on to
 * whoever plays levels. A press goes from the card's button through its selector to OnPlayLevel; a
 * rewarded video takes the same way after making that level the saved current one. The panel keeps
 * its cards in level order, so level n sits at index n - 1 of listLevels, which the scrolling
 * relies on. A separate widget, active only in testing, sets the level number by hand without
 * starting play.
 */
#include "game/ui/LevelSelectorUI.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "game/services/DataController.h"
#include "game/services/Extensions.h"
#include "game/services/GlobalController.h"
#include "game/stage/LevelController.h"
#include "game/stage/StageController.h"

namespace game {
namespace {
void SetShown(const engine::Ref<engine::Object>& o, bool shown) {
    if (o) o->SetActive(shown);
}
}  // namespace

// ---------------------------------------------------------------- card

void LevelItem::OnCreated() {
    // The listeners hold a Ref instead of a bare pointer, so a press or video result that comes
    // after the card is gone does nothing.
    engine::Ref<LevelItem> self = this;
    if (buttonScript) buttonScript->onPress.AddListener([self] { if (self) self->OnPlay(); });
    if (btnWatchAds) btnWatchAds->onPress.AddListener([self] { if (self) self->WatchAdsPlayNow(); });
}

void LevelItem::SetUp(int lv, const std::string& picture) {
    // Refresh passes the card's own sprite back in, so picture may be this very string; assigning
    // a std::string to itself leaves it unchanged.
    sprite = picture;
    level = lv;
    if (avatar) avatar->Sprite = sprite;
    if (txtLevel) txtLevel->SetTr("Lv.%d", {std::to_string(level)});
    const auto* global = GlobalController::Instance();
    // In testing every card looks finished and can be pressed, whatever the saved game says.
    if (global && global->ForTesting) {
        SetShown(lockMark, false);
        SetShown(currentMark, false);
        SetShown(checkMark, true);
        if (buttonScript) buttonScript->SetEnabled(true);
        return;
    }
    const auto* data = DataController::Instance();
    const int current = data ? data->Data.LevelIndex : 0;
    const bool finished = data && std::find(data->Data.Levels.begin(), data->Data.Levels.end(), level) != data->Data.Levels.end();
    // Exactly one of the three marks is on, and the current level outranks a finished one. With
    // LevelIndex 5 and levels 1 to 4 finished, card 3 shows the check, card 5 the current mark and
    // card 6 the lock. Without saved data the current level counts as 0, which matches no card, so
    // all are locked.
    SetShown(currentMark, level == current);
    SetShown(checkMark, level != current && finished);
    SetShown(lockMark, !finished && level != current);
    if (buttonScript) buttonScript->SetEnabled(finished || level == current);
}

void LevelItem::OnPlay() {
    // The flag is set before the handler runs, so whatever the handler starts already sees it, and
    // it is set even when there is no handler.
    StageController::IsStart = true;
    if (selector && selector->OnPlayLevel) selector->OnPlayLevel(level);
}

void LevelItem::WatchAdsPlayNow() {
    auto* global = GlobalController::Instance();
    if (!global) return;
    engine::Ref<LevelItem> self = this;
    // The reward comes later, when SetUp may have replaced the cards, so the callback checks that
    // this one still exists.
    global->ShowRewardedVideo([self] { if (self) self->OnLevelUnlocked(); }, "UnlockNewLevel");
}

void LevelItem::OnLevelUnlocked() {
    if (auto* data = DataController::Instance()) {
        // The level becomes the current one and is saved before play starts, but it is not added
        // to Levels, so it does not count as finished yet.
        data->Data.LevelIndex = level;
        data->SaveData();
    }
    StageController::IsStart = true;
    if (selector && selector->OnPlayLevel) selector->OnPlayLevel(level);
}

void LevelItem::ListFields(engine::FieldVisitor& f) {
    f.Ref("currentMark", currentMark);
    f.Ref("checkMark", checkMark);
    f.Ref("buttonScript", buttonScript);
    f.Value("level", level);
    f.Ref("lockMark", lockMark);
    f.Ref("avatar", avatar);
    f.Ref("txtLevel", txtLevel);
    f.Value("sprite", sprite);
    f.Ref("btnWatchAds", btnWatchAds);
    f.Ref("selector", selector);
    f.Value("current", currentMark && currentMark->ActiveSelf());
    f.Value("check", checkMark && checkMark->ActiveSelf());
    f.Value("lock", lockMark && lockMark->ActiveSelf());
    f.Value("enabled", buttonScript && buttonScript->Enabled());
}

// ---------------------------------------------------------------- panel

void LevelSelectorUI::Show() {
    // Cards are built on the first opening and reused afterwards, so a later change of LevelLimit
    // needs a call to SetUp. If none could be built, the next opening tries again.
    if (listLevels.empty()) SetUp();
    // Hide leaves the object inactive, so it is switched on before the tweens and the routine
    // start on it.
    GetObject().SetActive(true);
    engine::TweenSystem& tweens = GetEngine().Tweens();
    if (canvasGroup) tweens.Alpha(canvasGroup->GetObject(), 1, 0.1);
    if (content) {
        // The scale is set back to 0.7 on each opening, or the content would already be at full
        // size and not grow.
        content->SetLocalScale(engine::Vec3::One() * 0.7f);
        tweens.Scale(*content, engine::Vec3::One(), 0.2);
    }
    if (canvasGroup) canvasGroup->SetTakesInput(true);
    Refresh();
    StartRoutine(CoReposition());
}

// Scrolls the current card into view, one frame late so that cards made in this same Show can be
// laid out before their positions are read.
engine::Routine LevelSelectorUI::CoReposition() {
    co_await engine::NextFrame();
    auto* levels = LevelController::Instance();
    if (!levels || !scroll || !scroll->Content) co_return;
    // Levels count from 1 and the list from 0, so level 12 is at index 11. A level outside the
    // list, or a card that is gone, ends the routine without scrolling.
    const int index = levels->GetCurrentLevel() - 1;
    if (index < 0 || size_t(index) >= listLevels.size() || !listLevels[size_t(index)]) co_return;
    const engine::Vec2 to = Extensions::GetSnapToPositionToBringChildIntoView(*scroll, listLevels[size_t(index)]->GetObject());
    GetEngine().Tweens().MoveLocal(*scroll->Content, {to.x, to.y, 0}, 0.4);
}

void LevelSelectorUI::Hide() {
    GetObject().SetActive(false);
    if (canvasGroup) {
        // Alpha goes back to 0 so that the next Show fades in from nothing.
        canvasGroup->Alpha = 0;
        canvasGroup->SetTakesInput(false);
    }
}

void LevelSelectorUI::SetUp() {
    // Old cards are dropped before the checks below, so a missing template or grid leaves an empty
    // list instead of references to destroyed cards.
    listLevels.clear();
    if (grid)
        for (engine::Object* child : grid->Children()) GetEngine().Destroy(*child);
    const auto* flow = StageController::Instance();
    const int limit = flow ? flow->LevelLimit : 0;
    if (!levelItemPrefab || !grid) return;
    for (int level = 1; level <= limit; ++level) {
        engine::Object& copy = GetEngine().Copy(levelItemPrefab->GetObject(), grid.Get());
        copy.SetActive(true);
        copy.SetName("Level_" + std::to_string(level));
        auto* card = copy.GetComponent<LevelItem>();
        // Without its selector a card's press would set the start flag and play nothing.
        card->selector = this;
        // A list with fewer pictures than levels shows the rest without one.
        card->SetUp(level, size_t(level - 1) < levelAvatars.size() ? levelAvatars[size_t(level - 1)] : std::string());
        if (card->buttonScript) card->buttonScript->draggableRoot = scroll;
        listLevels.emplace_back(card);
    }
}

void LevelSelectorUI::Refresh() {
    for (auto& card : listLevels)
        if (card) card->Refresh();
}

void LevelSelectorUI::ListFields(engine::FieldVisitor& f) {
    f.Ref("canvasGroup", canvasGroup);
    f.Ref("content", content);
    f.Ref("grid", grid);
    f.Value("levelAvatars", levelAvatars);
    f.Ref("levelItemPrefab", levelItemPrefab);
    f.Ref("scroll", scroll);
    f.Value("numColumns", numColumns);
    f.Value("nativeAppearanceRate", nativeAppearanceRate);
    f.Refs("listLevels", listLevels);
    f.Value("nativeLoadedCount", nativeLoadedCount);
    f.Value("alpha", canvasGroup ? canvasGroup->Alpha : 0.0f);
}

// ---------------------------------------------------------------- developer widget

void LevelSelectorWidget::OnCreated() {
    const auto* global = GlobalController::Instance();
    if (!global || !global->ForTesting) {  // a developers' tool
        GetObject().SetActive(false);
        return;
    }
    if (const auto* data = DataController::Instance()) selectedLevel = data->Data.LevelIndex;
    // The field is filled without a notification, so the number does not come back as if it had
    // been typed.
    if (inpLevel) inpLevel->SetTextWithoutNotify(std::to_string(selectedLevel));
}

void LevelSelectorWidget::OnLevelInput(const std::string&) {
    const std::string text = inpLevel ? inpLevel->Text() : std::string();
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits an int: "12" gives 12, while "12a", an empty field
    // or too many digits give 0. LoadSelectedLevel later turns 0 and negative numbers into 1.
    selectedLevel = ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

void LevelSelectorWidget::OnLevelAlter(int alterNum) {
    // The sum is taken in 64 bits because an int could overflow. The result is then held between 1
    // and the largest int: level 3 altered by -5 gives -2 and becomes 1.
    const long long sum = (long long)selectedLevel + alterNum;
    selectedLevel = sum > 1 ? int(std::min<long long>(sum, std::numeric_limits<int>::max())) : 1;
    if (inpLevel) inpLevel->SetTextWithoutNotify(std::to_string(selectedLevel));
}

void LevelSelectorWidget::LoadSelectedLevel() {
    if (selectedLevel <= 0) {
        selectedLevel = 1;
        if (inpLevel) inpLevel->SetTextWithoutNotify("1");
    }
    // The replay number is cleared and the saved and shared level indices get the same value, so
    // they agree on what comes next. SaveData is not called here, so the new LevelIndex is changed
    // in memory only.
    GlobalController::ReplayingLevel = 0;
    if (auto* data = DataController::Instance()) data->Data.LevelIndex = selectedLevel;
    GlobalController::CurrentLevelIndex = selectedLevel;
}

void LevelSelectorWidget::ListFields(engine::FieldVisitor& f) {
    f.Ref("inpLevel", inpLevel);
    f.Value("selectedLevel", selectedLevel);
}

}  // namespace game
