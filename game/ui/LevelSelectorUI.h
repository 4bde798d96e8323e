// LevelSelectorUI: the level list. One card per level up to the stage flow's
// LevelLimit, each with its picture and number and one mark: the current
// level (the saved LevelIndex), a check for a finished one, a lock for one
// not reached. Finished and current levels respond to presses; a locked one
// opens at once for a rewarded video ("UnlockNewLevel"). Opening the panel
// refreshes every card and scrolls the current level's card into view.
//
// LevelItem is one card; LevelSelectorWidget the developers' level picker.
//
//   levels.Show();                                // GameUIController::ShowLevelSelector
//   levels.OnPlayLevel = [](int n) { Play(n); };  // what a card's play starts (the layout's)
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Group.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "game/widgets/UIButton.h"

namespace game {

class LevelSelectorUI;

class LevelItem : public engine::Component {
    QUIV_COMPONENT(LevelItem)
public:
    engine::Ref<engine::Object> currentMark;
    engine::Ref<engine::Object> checkMark;
    engine::Ref<UIButton> buttonScript;
    int level = 0;
    engine::Ref<engine::Object> lockMark;
    engine::Ref<engine::Image> avatar;
    engine::Ref<engine::Label> txtLevel;
    std::string sprite;
    engine::Ref<UIButton> btnWatchAds;          // the card's video control (inside the lock mark)
    engine::Ref<LevelSelectorUI> selector;      // told what a press plays

    void SetUp(int level, const std::string& sprite);
    void Refresh() { SetUp(level, sprite); }
    void OnPlay();
    void WatchAdsPlayNow();
    void OnLevelUnlocked();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;  // binds the card's button and video control (copies have no listeners)
};

class LevelSelectorUI : public engine::Component {
    QUIV_COMPONENT(LevelSelectorUI)
public:
    engine::Ref<engine::Group> canvasGroup;
    engine::Ref<engine::Object> content;
    engine::Ref<engine::Object> grid;
    std::vector<std::string> levelAvatars;
    engine::Ref<LevelItem> levelItemPrefab;
    engine::Ref<engine::ScrollView> scroll;
    int numColumns = 1;
    int nativeAppearanceRate = 3;
    std::vector<engine::Ref<LevelItem>> listLevels;
    int nativeLoadedCount = 0;
    // What a press on an open card (or a video unlock) starts; none: only the flag is set.
    std::function<void(int level)> OnPlayLevel;

    void Show();
    void Hide();
    void SetUp();
    void Refresh();

    void ListFields(engine::FieldVisitor& f) override;

private:
    engine::Routine CoReposition();
};

class LevelSelectorWidget : public engine::Component {
    QUIV_COMPONENT(LevelSelectorWidget)
public:
    engine::Ref<engine::InputField> inpLevel;
    int selectedLevel = 0;

    void OnLevelInput(const std::string& lv);
    void OnLevelAlter(int alterNum);
    void LoadSelectedLevel();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;
};

}  // namespace game
