#include "game/stage/KeyboardPlay.h"

#include <algorithm>

#include "engine/core/Catalogue.h"
#include "engine/core/PadKeys.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusWalker.h"
#include "engine/ui/Group.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "game/services/SoundController.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/HumanItem.h"
#include "game/widgets/KeyController.h"
#include "game/widgets/UIButton.h"

namespace game {
namespace {

// A performer in its beat-off slide takes no drop (its avatar ignores input until it is back).
bool Sliding(const HumanItem& h) { return h.avatar && !h.avatar->RaycastTarget; }

bool Usable(const HumanItem* h) { return h && h->GetObject().ActiveInHierarchy() && !Sliding(*h); }

std::string KeyLabel(std::string_view key) {
    if (key == "return") return "Enter";
    if (key == "escape") return "Escape";
    if (key == "delete") return "Delete";
    std::string s(key);
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

engine::Vec2 Centre(const engine::Engine& e, const engine::Object& o) { return engine::ScreenCentreOf(e, o); }

}  // namespace

std::vector<KeyboardPlay::HelpRow> KeyboardPlay::HelpRows(bool shown) {
    auto say = [shown](const char* english) { return shown ? engine::Tr(english) : std::string(english); };
    std::string pad = say(engine::TrNoop("d-pad or left stick: the arrows"));
    for (const engine::PadBinding& b : engine::kPadBindings)
        if (b.key != "up" && b.key != "down" && b.key != "left" && b.key != "right")
            pad += ", " + std::string(b.name) + "=" + KeyLabel(b.key);
    return {
        {say(engine::TrNoop("Arrows, Tab")), say(engine::TrNoop("move the focus over performers, tiles and controls (Shift+Tab: back)"))},
        {say(engine::TrNoop("Enter")), say(engine::TrNoop("drop the focused tile on the chosen performer, else on the first free one; "
                                                         "on a performer: choose it; on a control: press it"))},
        {"M, H", say(engine::TrNoop("mute, solo the focused performer"))},
        {say(engine::TrNoop("Delete")), say(engine::TrNoop("take the focused performer's beat off"))},
        {"R", say(engine::TrNoop("reset: every beat off"))},
        {"A", say(engine::TrNoop("Auto on or off"))},
        {"F1", say(engine::TrNoop("show or hide these keys"))},
        {say(engine::TrNoop("Controller")), pad},
    };
}

std::string KeyboardPlay::HelpText() {
    std::string text;
    for (const HelpRow& row : HelpRows(true)) text += (text.empty() ? "" : "\n") + row.keys + ": " + row.action;
    return text;
}

void KeyboardPlay::OnStarted() {
    // One key table for the game; each key here acts only while the stage is in front.
    BindKeys();
}

void KeyboardPlay::BindKeys() {
    auto* table = KeyController::Instance();
    if (!table) return;  // a stage without the game around it (a layout test) takes no keys
    engine::Ref<KeyboardPlay> self = this;
    for (std::string_view key : kKeys)
        table->BindOver(std::string(key), [self, key] { return self && self->Press(key); });
}

bool KeyboardPlay::Press(std::string_view key) {
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end() || !TakesKeys()) return false;
    if (key == "up") Move({0, -1});
    else if (key == "down") Move({0, 1});
    else if (key == "left") Move({-1, 0});
    else if (key == "right") Move({1, 0});
    else if (key == "tab") Next(1);
    else if (key == "shift+tab") Next(-1);
    else if (key == "return" || key == "keypad enter") Enter();
    else if (key == "f1") ShowHelp(!HelpShown());
    else if (key == "r") {
        if (conductor && conductor->btnReset) PressControlOf(&conductor->btnReset->GetObject());
    } else if (key == "a") {
        if (autoControl) PressControlOf(autoControl.Get());
    } else if (HumanItem* p = FocusedPerformer()) {
        // Through the conductor's action entry points, as the toggles and the tap go: the session logs them.
        if (!conductor) return true;
        if (key == "m") conductor->ToggleMute(*p);        // the audio toggle's operation
        else if (key == "h") conductor->ToggleSolo(*p);   // the headphone toggle's
        else conductor->TakeOff(*p);                      // Delete, Backspace: the tap's
    }
    return true;
}

bool KeyboardPlay::TakesKeys() const {
    if (!conductor) return false;
    const size_t theme = size_t(conductor->CurrentThemeIndex());
    if (theme >= conductor->themes.size() || !conductor->themes[theme] || !conductor->themes[theme]->ActiveInHierarchy())
        return false;  // not set up, or torn down
    for (const engine::Object* o = &GetObject(); o; o = o->Parent())
        if (const auto* group = o->GetComponent<engine::Group>(); group && (!group->TakesInput() || group->Alpha <= 0))
            return false;
    // A dialog or the cover over the stage takes what the pointer would hit there.
    if (const auto* events = engine::EventSystem::Current(); events && conductor->beatGrid) {
        const engine::PointerHit hit = events->Raycast(Centre(GetEngine(), *conductor->beatGrid));
        if (hit.object && hit.object != &GetObject() && !hit.object->IsChildOf(GetObject())) return false;
    }
    return true;
}

HumanItem* KeyboardPlay::Chosen() const { return Usable(chosen.Get()) ? chosen.Get() : nullptr; }

bool KeyboardPlay::HelpShown() const { return help && help->ActiveSelf(); }

void KeyboardPlay::ShowHelp(bool shown) {
    if (help) help->SetActive(shown);
}

std::vector<KeyboardPlay::Item> KeyboardPlay::Items() const {
    std::vector<Item> out;
    if (!conductor) return out;
    const engine::Engine& e = GetEngine();
    for (HumanItem* h : conductor->Humans())
        if (h->GetObject().ActiveInHierarchy()) out.push_back({&h->GetObject(), h});
    // Tab runs along the stage as the player sees it, left to right.
    std::stable_sort(out.begin(), out.end(),
                     [&](const Item& a, const Item& b) { return Centre(e, *a.object).x < Centre(e, *b.object).x; });
    for (BeatItem* tile : conductor->Tiles())
        if (tile->GetObject().ActiveInHierarchy() && tile->avatar && tile->avatar->GetObject().ActiveSelf())
            out.push_back({&tile->GetObject(), nullptr, tile});
    for (const auto& button : controls)
        if (button && button->GetObject().ActiveInHierarchy() && (!button->avatar || button->avatar->RaycastTarget))
            out.push_back({&button->GetObject(), nullptr, nullptr, button.Get()});
    return out;
}

int KeyboardPlay::IndexOf(const std::vector<Item>& items, const engine::Object* o) const {
    if (!o) return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].object == o) return int(i);
    return -1;
}

void KeyboardPlay::FocusOn(const std::vector<Item>& items, int index) {
    if (items.empty()) {
        focus.Reset();
        return;
    }
    index = std::clamp(index, 0, int(items.size()) - 1);
    focus = items[size_t(index)].object;
    focusIndex = index;
    if (items[size_t(index)].tile) lastTile = focus;
}

// The first key of a session only shows the focus, on the first tile (the grid is where a mix starts).
bool KeyboardPlay::EnsureFocus(const std::vector<Item>& items) {
    if (items.empty()) return false;
    if (IndexOf(items, focus.Get()) >= 0) return true;
    const auto tile = std::find_if(items.begin(), items.end(), [](const Item& i) { return i.tile != nullptr; });
    FocusOn(items, tile != items.end() ? int(tile - items.begin()) : 0);
    return false;
}

void KeyboardPlay::Move(engine::Vec2 direction) {
    const auto items = Items();
    if (!EnsureFocus(items)) return;
    std::vector<engine::Vec2> centres;
    centres.reserve(items.size());
    for (const Item& i : items) centres.push_back(Centre(GetEngine(), *i.object));
    const int best = engine::NearestThatWay(centres, IndexOf(items, focus.Get()), direction);
    if (best >= 0) FocusOn(items, best);
}

void KeyboardPlay::Next(int step) {
    const auto items = Items();
    if (!EnsureFocus(items)) return;
    const int n = int(items.size());
    FocusOn(items, ((IndexOf(items, focus.Get()) + step) % n + n) % n);
}

void KeyboardPlay::Enter() {
    const auto items = Items();
    if (!EnsureFocus(items)) return;
    const Item& item = items[size_t(IndexOf(items, focus.Get()))];
    if (BeatItem* tile = item.tile) {
        if (tile->IsLocked()) {
            // The lock mark's control: a rewarded video unlocks the beat.
            if (auto* button = tile->LockMark ? tile->LockMark->GetComponent<UIButton>() : nullptr) PressControl(button);
            else tile->WatchAdsUnlockBeat();
            return;
        }
        HumanItem* target = Chosen();
        for (const Item& i : items)
            if (!target && i.performer && !i.performer->beat && Usable(i.performer)) target = i.performer;
        if (!target || !conductor) return;
        chosen.Reset();
        // What a drag and a release over the performer do, with the drop's sound.
        conductor->PlayerTouch(*tile);
        conductor->Drop(*tile, *target);
        if (auto* sound = SoundController::Instance(); sound && tile->sfxDrop) sound->PlaySingle(tile->sfxDrop);
    } else if (HumanItem* performer = item.performer) {
        if (!Usable(performer)) return;
        chosen = performer;
        const int back = IndexOf(items, lastTile.Get());
        if (back >= 0) return FocusOn(items, back);
        const auto tile = std::find_if(items.begin(), items.end(), [](const Item& i) { return i.tile != nullptr; });
        if (tile != items.end()) FocusOn(items, int(tile - items.begin()));
    } else if (item.control) {
        PressControl(item.control);
    }
}

HumanItem* KeyboardPlay::FocusedPerformer() const {
    HumanItem* h = focus ? focus->GetComponent<HumanItem>() : nullptr;
    return h && h->GetObject().ActiveInHierarchy() ? h : nullptr;
}

// As a tap presses it: the press look, the click, the action.
void KeyboardPlay::PressControl(UIButton* button) {
    if (!button) return;
    engine::PointerEventData d;
    d.Position = d.PressPosition = Centre(GetEngine(), button->GetObject());
    button->OnPointerDown(d);
    button->OnPointerUp(d);
    button->OnPointerClick(d);
}

void KeyboardPlay::PressControlOf(const engine::Object* o) {
    auto* button = o ? o->GetComponent<UIButton>() : nullptr;
    // A control that ignores the pointer now (the idle reset) ignores its key too.
    if (button && button->GetObject().ActiveInHierarchy() && (!button->avatar || button->avatar->RaycastTarget))
        PressControl(button);
}

void KeyboardPlay::OnLateFrame() {
    if (focus) {
        // The focused tile went onto a performer, or the focused control went idle: its neighbour takes over.
        const auto items = Items();
        const int i = IndexOf(items, focus.Get());
        if (i >= 0) focusIndex = i;
        else FocusOn(items, focusIndex);
    }
    if (chosen && !Usable(chosen.Get())) chosen.Reset();
    // Under a dialog or the result panel the frames hide (the focus stays for when the stage is back in front).
    const bool front = (focus || chosen) && TakesKeys();
    engine::ShowFocusFrame(GetEngine(), focusFrame, front ? focus.Get() : nullptr, focusColor, "KeyFocus");
    engine::ShowFocusFrame(GetEngine(), chosenFrame,
                           front && chosen && &chosen->GetObject() != focus.Get() ? &chosen->GetObject() : nullptr,
                           chosenColor, "KeyChosen");
}

void KeyboardPlay::ListFields(engine::FieldVisitor& f) {
    f.Ref("conductor", conductor);
    f.Ref("autoControl", autoControl);
    f.Refs("controls", controls);
    f.Ref("help", help);
    f.Ref("focus", focus);
    f.Value("focusIndex", focusIndex);
    f.Ref("lastTile", lastTile);
    f.Ref("chosen", chosen);
    f.Ref("focusFrame", focusFrame);
    f.Ref("chosenFrame", chosenFrame);
    f.Value("helpShown", HelpShown());
    f.Value("takesKeys", TakesKeys());
}

}  // namespace game
