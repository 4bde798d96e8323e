// StageLayout: the mixing stage's part of the main screen layout. BuildStage
// puts under a canvas everything the conductor, the beat tiles and the
// performers need for every theme of a catalogue, and wires them together:
//
//   Stage                  BeatController, Group (hide the stage with its alpha and input,
//   |                      not by deactivating it: the conductor's clock runs here)
//   +- Background          themeBackground (takes no input)
//   +- Loudspeakers        loudSpeakerAnim: "Idle", "Active" (a gentle pulse)
//   |  +- Loud_Left, Loud_Right          loudsImage
//   +- Themes              scaled down to fit canvases narrower than 1080 units
//   |  +- Theme_<name>     themes[i], inactive until SetUp; its performers
//   |     +- Human_N       HumanItem, tag "Human" (feet at the catalogue's spot): its stills
//   |                      breathe (Breathing), a ring over its head while its loop waits
//   +- TopBar              anchored to the top
//   |  +- Back, Win        UIButton, actions left to the stage flow
//   |  +- Progress         UIProgress (a horizontal fill)
//   +- Reset               btnReset, UIButton bound to BeatsOff
//   +- Auto                AutoMix (the "Auto" control), UIButton bound to its Toggle
//   +- KeyHelp             the keys, shown and hidden by F1 (Stage carries the KeyboardPlay)
//   +- BeatGrid            anchored to the bottom: rows of five tiles, laid out every frame
//   +- RowTemplate, BeatTemplate     inactive templates the conductor copies
//   +- (drag copies)       a dragged tile's copy goes last under the stage
//
//   engine::Object& canvas = game::kit::CanvasWithCamera(e, "InGame");
//   engine::Object& stage = game::BuildStage(e, canvas, game::LoadCatalogue());
//   stage.Find("TopBar/Back")->GetComponent<game::UIButton>()->onPress.AddListener(GoHome);
//   game::BeatController::Instance()->SetUp(0);
#pragma once
#include "engine/core/Engine.h"
#include "game/content/BeatCatalogue.h"

namespace game {

// Names of the stage's controls, below the returned object.
inline constexpr const char* kStageBackPath = "TopBar/Back";
inline constexpr const char* kStageWinPath = "TopBar/Win";
inline constexpr const char* kStageResetPath = "Reset";
inline constexpr const char* kStageAutoPath = "Auto";
inline constexpr const char* kStageComboBookPath = "ComboBook";  // opens the combo book (the menus bind it)

// Builds the stage under `canvas` and returns its root (which carries the BeatController).
engine::Object& BuildStage(engine::Engine& e, engine::Object& canvas, const BeatCatalogueData& catalogue);

}  // namespace game
