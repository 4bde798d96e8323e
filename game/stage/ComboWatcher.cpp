/*
 * Keeps one flag per combo in `armed` and turns the flags into scenes, at most one at a time.
 * OnTick acts on the flags and then judges them afresh, while OnAction and OnLateFrame mostly just
 * clear them between ticks. StartScene and EndScene change the bonus loop at once, but hand the
 * look to ShowScene through ShowWhenHeard, whose callback checks `scene` again because it may have
 * changed by then. The conductor has to be wired before OnStarted, which is where listening
 * begins.
 */
#include "game/stage/ComboWatcher.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Catalogue.h"
#include "engine/core/Log.h"
#include "game/content/BeatCategory.h"
#include "game/services/DataController.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/HumanItem.h"
#include "game/widgets/UIToast.h"

namespace game {
namespace {

// "RRGGBB" (the reader has checked it) as a colour; white when it is not one.
engine::Color ColourOf(const std::string& text) {
    std::string hex = text.starts_with('#') ? text.substr(1) : text;
    // Only the length is checked here. The empty colour EndScene passes also ends up white.
    if (hex.size() != 6) return engine::Color::White();
    const long v = std::strtol(hex.c_str(), nullptr, 16);
    // One byte per channel: "FF8000" gives 255/255 = 1 for red, 128/255 = about 0.5 for green and
    // 0 for blue.
    return {float((v >> 16) & 0xff) / 255.0f, float((v >> 8) & 0xff) / 255.0f, float(v & 0xff) / 255.0f, 1};
}

const std::string& ThemeName(const BeatController& c) {
    // Static, so the returned reference stays valid when there is no current theme.
    static const std::string none;
    const auto& themes = c.listThemeBeats;
    const int t = c.CurrentThemeIndex();
    return t >= 0 && size_t(t) < themes.size() ? themes[size_t(t)].Name : none;
}

}  // namespace

bool ComboWatcher::IsFound(const std::string& theme, const std::string& combo) {
    const auto* data = DataController::Instance();
    // Without a progress record every combo counts as not found.
    if (!data) return false;
    const auto& found = data->Data.Combos;
    return std::find(found.begin(), found.end(), Key(theme, combo)) != found.end();
}

const std::vector<ComboData>& ComboWatcher::Combos() const {
    static const std::vector<ComboData> none;
    if (!conductor) return none;
    const int t = conductor->CurrentThemeIndex();
    return t >= 0 && size_t(t) < conductor->listThemeBeats.size() ? conductor->listThemeBeats[size_t(t)].Combos : none;
}

std::vector<const BeatItem*> ComboWatcher::HeardTiles(const BeatController& conductor) {
    std::vector<const BeatItem*> heard;
    for (const auto& tile : conductor.ListBeatActive())
        if (tile && tile->human && !tile->IsMuted()) heard.push_back(tile.Get());
    return heard;
}

bool ComboWatcher::Heard(const ComboData& combo) const {
    if (!conductor) return false;
    const std::vector<const BeatItem*> heard = HeardTiles(*conductor);
    // Categories win: a combo that names any is judged by them alone and its Beats are not looked
    // at. One tile may answer for several entries.
    if (!combo.Categories.empty())
        return std::all_of(combo.Categories.begin(), combo.Categories.end(), [&](const std::string& name) {
            // A name that is no category is never heard, so its combo cannot hold.
            const auto category = CategoryNamed(name);
            return category && std::any_of(heard.begin(), heard.end(),
                                           [&](const BeatItem* t) { return CategoryOf(t->Data()) == *category; });
        });
    // all_of is true for an empty list, so without the first test a combo that names nothing would
    // hold at every tick.
    return !combo.Beats.empty() && std::all_of(combo.Beats.begin(), combo.Beats.end(), [&](int id) {
        return std::any_of(heard.begin(), heard.end(), [&](const BeatItem* t) { return t->ID() == id; });
    });
}

void ComboWatcher::OnStarted() {
    // Taken before any scene tints the backdrop; ShowScene works from this colour and restores it.
    if (backdrop) backdropColour = backdrop->Color;
    if (lights) lights->GetObject().SetActive(false);
    Listen();
}

void ComboWatcher::OnDestroyed() { Unlisten(); }

void ComboWatcher::Listen() {
    if (listened == conductor) return;
    Unlisten();
    if (!conductor) return;
    listened = conductor;
    engine::Ref<ComboWatcher> self = this;
    cycleListener = conductor->onCycle.Add([self] {
        if (self) self->OnTick();
    });
    actionListener = conductor->OnAction.Add([self](const StageAction& a) {
        if (self) self->OnAction(a);
    });
    // With the flags cleared, a combo must be heard through a whole cycle again after a stop.
    stopListener = conductor->onStopAll.Add([self] {
        if (!self) return;
        self->EndScene();
        self->armed.clear();
    });
}

void ComboWatcher::Unlisten() {
    // The listener numbers belong to the conductor they were added to, so they are removed from
    // `listened`, even when `conductor` already points elsewhere.
    if (BeatController* c = listened.Get()) {
        c->onCycle.Remove(cycleListener);
        c->OnAction.Remove(actionListener);
        c->onStopAll.Remove(stopListener);
    }
    listened.Reset();
}

// Inside the conductor's tick, before the loops restart: what held since the last tick holds a whole cycle.
void ComboWatcher::OnTick() {
    const auto& combos = Combos();
    // The theme may have changed to one with more or fewer combos; added entries start unarmed.
    armed.resize(combos.size(), false);
    tickSeen = conductor->Ticks();
    // Ending comes before starting, so another armed combo can take over on this same tick.
    if (scene >= 0 && !(size_t(scene) < armed.size() && armed[size_t(scene)])) EndScene();
    if (scene < 0) {
        // The first armed combo in the theme's order wins. A combo completed between ticks 4 and 5
        // is armed at tick 5 and, if unbroken, starts at tick 6.
        for (size_t i = 0; i < combos.size(); ++i)
            if (armed[i]) {
                StartScene(int(i));
                break;
            }
    } else if (bonusSource && bonus) {
        bonusSource->Stop();
        bonusSource->SetClip(bonus);
        bonusSource->Play();
    }
    // From this tick on, what is heard now counts towards the next.
    for (size_t i = 0; i < combos.size(); ++i) armed[i] = Heard(combos[i]);
}

void ComboWatcher::OnAction(const StageAction& action) {
    const auto& combos = Combos();
    armed.resize(combos.size(), false);
    // An action in the tick after this watcher's turn is heard from the tick: it may complete a
    // combo too. Any other can only break one.
    const bool fromThisTick = action.at.inTick && tickSeen == action.at.tick;
    // If this watcher has already run tick 7, an action later in tick 7 can arm a combo for tick
    // 8. Between ticks, or before this watcher's turn, a false flag stays false until OnTick
    // judges it.
    for (size_t i = 0; i < combos.size(); ++i) armed[i] = (fromThisTick || armed[i]) && Heard(combos[i]);
}

void ComboWatcher::OnLateFrame() {
    const auto& combos = Combos();
    armed.resize(combos.size(), false);
    // Catches a break that no action reported; it never arms a combo.
    for (size_t i = 0; i < combos.size(); ++i) armed[i] = armed[i] && Heard(combos[i]);
    // The clock stopped (the last beat went): no tick will come to end the scene.
    if (scene >= 0 && conductor && !conductor->IsPlaying()) EndScene();
}

void ComboWatcher::StartScene(int index) {
    const ComboData& combo = Combos()[size_t(index)];
    scene = index;
    ++scenesStarted;
    bonus = combo.Bonus;
    // A clip the combo already carries is used first, then the theme's decoded clips by path. With
    // neither, the scene runs without a bonus loop.
    if (!bonus && !combo.BonusPath.empty()) {
        const ThemeClips* decoded = conductor->Clips();
        if (decoded)
            if (auto it = decoded->byPath.find(combo.BonusPath); it != decoded->byPath.end()) bonus = it->second;
        if (!bonus) engine::Log::Warning("combo \"" + combo.Name + "\": its bonus loop " + combo.BonusPath + " is not decoded");
    }
    if (bonusSource && bonus) {
        bonusSource->Stop();
        bonusSource->SetClip(bonus);
        bonusSource->Play();
    }
    const std::string theme = ThemeName(*conductor);
    if (!IsFound(theme, combo.Name))
        if (auto* data = DataController::Instance()) {
            // Recorded and saved before the toast and onFound, so a listener that asks IsFound
            // gets true.
            data->Data.Combos.push_back(Key(theme, combo.Name));
            data->SaveData();
            if (toast) toast->Show(engine::Fill(engine::Tr("Combo found: %s!"), {combo.Name}));
            onFound.Invoke(combo);
        }
    onSceneStart.Invoke(combo);
    // Copied, because the callback may run after the combo's theme data has changed.
    const std::string colour = combo.Lights;
    BeatController::ShowWhenHeard(*this, [this, index, colour] {
        if (scene == index) ShowScene(true, colour);
    });
}

void ComboWatcher::EndScene() {
    // Makes repeated calls harmless, as when a stop comes with no scene playing.
    if (scene < 0) return;
    scene = -1;
    if (bonusSource) bonusSource->Stop();
    bonus.reset();
    BeatController::ShowWhenHeard(*this, [this] {
        // When another scene started on the same tick, `scene` is no longer negative and this is
        // skipped, so the lights pass straight to the new colour.
        if (scene < 0) ShowScene(false, {});
    });
}

void ComboWatcher::ShowScene(bool shown, const std::string& colour) {
    sceneShown = shown;
    const engine::Color c = ColourOf(colour);
    if (lights) {
        lights->Color = {c.r, c.g, c.b, kLightsAlpha};
        lights->GetObject().SetActive(shown);
    }
    // Each channel keeps 55% and gains up to 45% from the combo's colour: a white backdrop under
    // "FF0000" becomes (1, 0.55, 0.55). Starting from the stored colour keeps tints from piling
    // up.
    if (backdrop)
        backdrop->Color = shown ? engine::Color{backdropColour.r * (0.55f + 0.45f * c.r), backdropColour.g * (0.55f + 0.45f * c.g),
                                                backdropColour.b * (0.55f + 0.45f * c.b), backdropColour.a}
                                : backdropColour;
    if (conductor)
        for (HumanItem* h : conductor->Humans()) h->SetSpecialMove(shown && bool(h->beat));
}

void ComboWatcher::ListFields(engine::FieldVisitor& f) {
    f.Ref("conductor", conductor);
    f.Ref("lights", lights);
    f.Ref("backdrop", backdrop);
    f.Ref("bonusSource", bonusSource);
    f.Ref("toast", toast);
    f.Ref("listened", listened);
    f.Value("scene", scene);
    // The index is checked because the current theme may have fewer combos than the one the scene
    // began in.
    f.Value("sceneName", scene >= 0 && size_t(scene) < Combos().size() ? Combos()[size_t(scene)].Name : std::string());
    f.Value("sceneShown", sceneShown);
    f.Value("scenesStarted", scenesStarted);
}

}  // namespace game
