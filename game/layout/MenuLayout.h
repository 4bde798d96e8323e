// MenuLayout: the screens around the stage in the main screen layout: the
// home screen's controls and the panels they open, the daily bonus, the
// dialogs, and the controls of the result panels. Controls tests and scripts
// reach, by path under the canvas:
//
//   Home/Shop, Home/Levels, Home/Settings       open the panels
//   Shop        Tab_0 (headsets), Tab_1 (outfits), Close; cards Page_<t>/List/Content/Card_<ID>
//               with Purchase, WatchAds, Use
//   DailyBonus  Claim, ClaimNext, Skip; cards List/Content/Day_<n>
//   LevelSelector  Close; cards List/Content/Level_<n> with Lock/WatchAds
//   Settings    Music, Sound, Vibration (switches), Close
//   RateUs      Star_1 ... Star_5
//   PopUp       Box/Yes, Box/No
//   ResultWin   Next, Home;  ResultFail  Home
//   the stage's TopBar/Back   bound here: with loops playing it asks through the pop-up
//
//   BuildMenus(e, canvas, items, ui, flow);   // after the stage and the result panels are built
#pragma once
#include "engine/core/Engine.h"
#include "game/layout/ItemContent.h"

namespace game {

class GameUIController;
class StageController;

// The level templates "StageLevel/Level_<n>", one per level of the content.
void RegisterLevelTemplates(engine::Engine& e, const ItemContent& items);
// Fills the catalogue's lists from the content.
void FillCatalogue(class AssetController& assets, const ItemContent& items);
// Builds the menus under the canvas and wires them to the screens controller and the stage flow.
void BuildMenus(engine::Engine& e, engine::Object& canvas, const ItemContent& items, GameUIController& ui,
                StageController& flow);

}  // namespace game
