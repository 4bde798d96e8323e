// MenuFlow: what the home screen's panels and the result panels lead to,
// where the panels themselves leave it open.
//  - When the home screen first shows after the saved game loaded, the daily
//    bonus is checked (once per launch: the bonus itself keeps that count).
//  - A level played from the level list starts the stage with the theme its
//    level template names; the level becomes the current one.
//  - The result panels: "Next" plays the level the win moved on to, "Home"
//    returns home, each through a fresh main screen set (a level's end is
//    final for the stage flow that ran it); after a win the way home offers
//    the rating dialog.
//  - Leaving a stage with loops playing asks first (the pop-up).
//  - Back (the Escape key) steps back once: the topmost open panel closes as
//    its own close control would; else the result panels go home; else the
//    stage is left (asking first while loops play); else, on the home screen,
//    the pop-up asks whether to quit. While something is on its way in or out
//    (the cover, a panel's fade, the ad countdown, a full-screen ad) it does nothing.
//
//   flow.PlayLevel(7);
//   flow.Next();   flow.Home();   flow.AskBackHome();   flow.Back();
#pragma once
#include "engine/core/Engine.h"
#include "game/services/Singleton.h"

namespace game {

class UIDailyBonus;
class PopUp;
class LevelSelectorUI;
class Shop;
class UISettings;
class UIRateUs;

class MenuFlow : public Singleton<MenuFlow> {
    QUIV_COMPONENT(MenuFlow)
public:
    engine::Ref<UIDailyBonus> dailyBonus;
    engine::Ref<PopUp> popUp;
    engine::Ref<LevelSelectorUI> levelSelector;
    engine::Ref<Shop> shop;
    engine::Ref<UISettings> settings;
    engine::Ref<UIRateUs> rateUs;

    // Carried across the reopening of the main screen set.
    static inline int PendingLevel = 0;      // > 0: play this level when the set starts
    static inline bool PendingRating = false;

    void PlayLevel(int level);
    void Next();
    void Home();
    void AskBackHome();
    void Back();
    // Closes every panel that is up or on its way in, each as its own close control would (the
    // daily bonus then stays unclaimed, offered again on the next launch): a replay plays over none.
    void CloseAll();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;  // binds the screens' keys in the key table
    void OnStarted() override;
    void OnLateFrame() override;  // the home screen's coin label shows the balance between counts

private:
    engine::Routine CoPlay(int level);
    void Reopen();
    void AskQuit();
};

}  // namespace game
