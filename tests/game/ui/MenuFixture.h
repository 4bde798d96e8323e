// The menus of the main screen layout on a headless stage: the catalogue, the
// saved game and the global state created in the splash's order, a canvas
// with the stage flow, the screens controller, a home screen, a small stage,
// the result panels and a cover, and BuildMenus over them with an in-memory
// item content. Controls are pressed through the real event system.
#pragma once
#include <gtest/gtest.h>

#include "engine/core/PrefStore.h"
#include "engine/core/Services.h"
#include "engine/ui/Group.h"
#include "game/layout/ItemContent.h"
#include "game/layout/LayoutKit.h"
#include "game/layout/MenuLayout.h"
#include "game/services/AssetController.h"
#include "game/stage/LevelController.h"
#include "game/stage/StageController.h"
#include "game/ui/GameUIController.h"
#include "game/ui/MenuFlow.h"
#include "tests/game/stage/StageFixture.h"

namespace menutest {

inline game::ShopItemRecord Item(game::UnlockConditions by, int price, int total, int levelLimit = 0,
                                 const std::string& outfit = "") {
    auto item = std::make_shared<game::ShopItemData>();
    item->UnlockBy = by;
    item->ValueInCoin = price;
    item->UCTotal = total;
    item->LevelLimit = levelLimit;
    item->MainMaterial = outfit;
    return item;
}

// Skins: 0 free and owned, 1 coins 300, 2 three videos, 3 videos 3 or 50 a unit, 4 level 5, 5 coins 800 from
// level 8, 6 coming soon, 7 a daily bonus's. Headsets: 0 free, 1 coins 200, 2 two videos, 3 coming soon.
inline game::ItemContent Items(int dayRecords = 7, int levels = 10) {
    using U = game::UnlockConditions;
    game::ItemContent c;
    c.Skins = {Item(U::Coin, 0, 0), Item(U::Coin, 300, 1, 0, "outfit_denim"), Item(U::VideoReward, 0, 3),
               Item(U::VideoReward, 50, 3), Item(U::Level, 0, 5, 5), Item(U::Coin, 800, 1, 8),
               Item(U::ComingSoon, 0, 1), Item(U::DailyLogin, 0, 1, 0, "outfit_party")};
    c.Headsets = {Item(U::Coin, 0, 0), Item(U::Coin, 200, 1, 0, "phones_gold"), Item(U::VideoReward, 0, 2),
                  Item(U::ComingSoon, 0, 1)};
    for (size_t i = 0; i < c.Skins.size(); ++i) {
        c.Skins[i]->ID = int(i);
        c.Skins[i]->AvatarSprite = "sprites/shop/skin_" + std::to_string(i) + ".svg";
    }
    for (size_t i = 0; i < c.Headsets.size(); ++i) {
        c.Headsets[i]->ID = int(i);
        c.Headsets[i]->Type = game::ItemType::Weapon;
    }
    const int days[] = {100, 150, 200, 7, 300, 400, 500};
    for (int d = 0; d < dayRecords; ++d)
        c.DailyBonus.push_back({d == 3 ? game::DailyBonusType::Skin : game::DailyBonusType::Coin, days[d % 7]});
    for (int n = 1; n <= levels; ++n) c.Levels.push_back({"sprites/levels/level_01.svg", (n - 1) % 3});
    return c;
}

class MenuFixture : public stagetest::StageFixture {
protected:
    // One launch with this content (the preference store carries over between launches).
    void Launch(game::ItemContent content = Items(), bool forTesting = false) {
        Close();
        items = std::move(content);
        engine::Services::ResetStatics();
        // Fresh records each launch: the shop writes progress into them.
        for (auto* list : {&items.Skins, &items.Headsets})
            for (auto& item : *list) item = std::make_shared<game::ShopItemData>(*item);
        e = std::make_unique<engine::Engine>();
        ui = std::make_unique<engine::UiSystem>(*e);
        audioSystem = e->AddSystem(engine::Engine::Phase::FrameEnd, [this] { audio.Update(e->GetClock().UnscaledTime()); });
        // Built as a screen set, so every created hook runs after the whole layout is there (as in the game).
        e->RegisterScreenSet("Menus", [this, forTesting](engine::Engine&) {
            engine::Object& services = e->CreateObject("Services");
            game::FillCatalogue(services.AddComponent<game::AssetController>(), items);
            services.AddComponent<game::DataController>();
            services.AddComponent<game::GlobalController>().ForTesting = forTesting;
            game::GlobalController::StartSceneName = "Splash";
            game::RegisterLevelTemplates(*e, items);
            canvas = &game::kit::CanvasWithCamera(*e, "Canvas");
            flow = &canvas->AddComponent<game::StageController>();
            screens = &canvas->AddComponent<game::GameUIController>();
            engine::Object& home = game::kit::Fill(*e, "Home", canvas);
            screens->startUI = &home.AddComponent<engine::Group>();
            screens->txtCoin = &game::kit::Text(game::kit::Panel(*e, "Coin", &home, {300, 880}, {200, 90}), game::kit::Literal("0"), 50);
            stage = &game::BuildStage(*e, *canvas, stagetest::Catalogue({stagetest::Theme("a", stagetest::Beats("a", 3)),
                                                                        stagetest::Theme("b", stagetest::Beats("b", 2)),
                                                                        stagetest::Theme("c", stagetest::Beats("c", 4))}));
            screens->inGameUI = stage->GetComponent<engine::Group>();
            for (bool win : {true, false}) {
                auto& g = game::kit::Fill(*e, win ? "ResultWin" : "ResultFail", canvas).AddComponent<engine::Group>();
                g.Alpha = 0;
                g.SetTakesInput(false);
                (win ? screens->resultWin : screens->resultFail) = &g;
            }
            engine::Object& cover = game::kit::Fill(*e, "Cover", canvas);
            screens->cover = &game::kit::Picture(cover, "");
            game::BuildMenus(*e, *canvas, items, *screens, *flow);
            cover.SetAsLastSibling();
        });
        e->OpenScreenSetNow("Menus");
        e->Step();
        beats = game::BeatController::Instance();
        Seconds(0.5);  // the cover fades out
    }

    static void SetDay(int y, int m, int d) { engine::Calendar::SetNowOverride(engine::DateTime{y, m, d, 10, 30, 0}); }

    engine::Object& Find(const std::string& path) const {
        engine::Object* o = canvas->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    template <class T>
    T& Get(const std::string& path) const {
        T* c = Find(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    // A tap at the centre of the control, through the event system.
    void Press(const std::string& path) { Tap(Find(path)); }
    bool Shown(const std::string& path) const {
        engine::Object* o = canvas->Find(path);
        return o && o->ActiveInHierarchy();
    }

    game::ItemContent items;
    game::StageController* flow = nullptr;
    game::GameUIController* screens = nullptr;
};

}  // namespace menutest
