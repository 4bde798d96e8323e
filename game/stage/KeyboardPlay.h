// KeyboardPlay: every stage action without a mouse. A focus, drawn as a frame
// of its own, moves over the performers, the free tiles and the stage's
// controls; the keys act on what it is on:
//   arrows    the nearest item that way on screen; Tab: the next in order
//             (performers left to right, tiles row by row, then the controls),
//             Shift+Tab the one before
//   Enter     on a tile: drops it on the chosen performer, else on the first
//             free one (a locked tile asks for its video instead); on a
//             performer: chooses it and goes to the tiles; on a control: presses it
//   M, H      mute, solo the focused performer (its two toggles)
//   Delete    takes the focused performer's beat off (Backspace too)
//   R         the reset control;  A  the "Auto" control;  F1  this list on screen
//             (Escape, the game's back key, closes it first)
// A game controller presses the same keys (engine/core/PadKeys.h).
//
// Each key does what the pointer's way does, through the same calls: a drop is
// the player's touch on the tile and the conductor's Assign, a control is
// pressed as a tap presses it, M and H are the toggles' own operations, Delete
// is the performer's tap. Keys act only while the stage is in front: set up,
// shown, taking input and not covered by a dialog.
//
// Its keys are bound in the game's key table (KeyController) when it starts, over
// what they did before: a key the stage does not take (it is not in front) goes on
// to the focus of the home screen and the panels (MenuFocus).
//
//   auto& keys = stage.AddComponent<game::KeyboardPlay>();
//   keys.conductor = &conductor; keys.autoControl = &autoButton.GetObject(); keys.help = &helpPanel;
//   keys.controls = {&back, &win, &reset, &autoButton};
//   keys.Press("tab");  // what the key table calls
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace game {

class BeatController;
class BeatItem;
class HumanItem;
class UIButton;

class KeyboardPlay : public engine::Component {
    QUIV_COMPONENT(KeyboardPlay)
public:
    // The keys it answers, by the engine's names.
    static constexpr std::array<std::string_view, 15> kKeys{
        "up", "down", "left", "right", "tab", "shift+tab", "return", "keypad enter",
        "m", "h", "delete", "backspace", "r", "a", "f1"};
    // What a player reads: the keys, then what they do (for the overlay and --help).
    struct HelpRow {
        std::string keys, action;
    };
    // In English (--help), or as shown on the stage: in the player's language.
    static std::vector<HelpRow> HelpRows(bool shown = false);
    // The rows as lines "keys: action", as shown.
    static std::string HelpText();

    // ----- set in the layout -----
    engine::Ref<BeatController> conductor;
    engine::Ref<engine::Object> autoControl;      // the Auto control ("a" presses it)
    std::vector<engine::Ref<UIButton>> controls;  // the focus reaches them after the tiles
    engine::Ref<engine::Object> help;             // the overlay F1 shows and hides
    engine::Color focusColor{1.0f, 0.86f, 0.2f, 1};   // the focus frame
    engine::Color chosenColor{0.3f, 0.9f, 1.0f, 1};   // the frame of the chosen performer

    // Runs a key's action; true when the key is one of the stage's and the stage took it.
    bool Press(std::string_view key);

    // ----- read access -----
    engine::Object* Focused() const { return focus.Get(); }
    HumanItem* Chosen() const;
    bool HelpShown() const;
    void ShowHelp(bool shown);  // F1 flips it; Escape closes it
    // Set up, shown, taking input, not covered.
    bool TakesKeys() const;

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnLateFrame() override;

private:
    struct Item {
        engine::Object* object;  // what the frame goes round
        HumanItem* performer = nullptr;
        BeatItem* tile = nullptr;
        UIButton* control = nullptr;
    };
    void BindKeys();
    std::vector<Item> Items() const;
    int IndexOf(const std::vector<Item>& items, const engine::Object* o) const;
    void FocusOn(const std::vector<Item>& items, int index);
    bool EnsureFocus(const std::vector<Item>& items);
    void Move(engine::Vec2 direction);
    void Next(int step);  // Tab: 1, Shift+Tab: -1
    void Enter();
    HumanItem* FocusedPerformer() const;
    void PressControl(UIButton* button);
    void PressControlOf(const engine::Object* o);

    engine::Ref<engine::Object> focus;
    int focusIndex = 0;                  // where the focus was: a vanished item's place goes to its neighbour
    engine::Ref<engine::Object> lastTile;  // Enter on a performer comes back here
    engine::Ref<HumanItem> chosen;       // the performer Enter on a tile drops on
    engine::Ref<engine::Object> focusFrame, chosenFrame;
};

}  // namespace game
