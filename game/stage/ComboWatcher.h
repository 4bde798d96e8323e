// ComboWatcher: the stage's combos. A theme names combinations of its beats
// (by ID, or by category) in the catalogue; one holds when all of it has been
// heard unmuted for one whole cycle, from one tick of the conductor's clock to
// the next. On that tick its scene begins: the lights take the combo's colour,
// the backdrop is tinted, the performers dance their special move, and its
// bonus loop joins the mix (started inside the tick, so on the tick's sample,
// and restarted at every tick as the loops are). A combo broken in a cycle (a
// mute, a solo, a beat off or swapped) ends its scene on the next tick: the
// bonus loop stops on that tick's sample. One scene plays at a time.
//
// The first time a combo holds it is found: saved in the progress record
// (GameData::Combos, "<theme>/<combo>"), told by the stage's toast and
// reported to onFound. What it shows follows what is heard (ShowWhenHeard).
//
//   watcher.conductor = &conductor;    // the layout wires it; it listens by itself
//   watcher.Scene();                   // the combo whose scene plays, or none
#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/ui/Image.h"
#include "game/content/BeatCatalogue.h"
#include "game/stage/StageSession.h"

namespace game {

class BeatController;
class BeatItem;
class UIToast;

class ComboWatcher : public engine::Component {
    QUIV_COMPONENT(ComboWatcher)
public:
    static constexpr float kLightsAlpha = 0.3f;  // the scene's light over the backdrop

    // ----- set in the layout -----
    engine::Ref<BeatController> conductor;
    engine::Ref<engine::Image> lights;            // a wash over the backdrop, shown while a scene plays
    engine::Ref<engine::Image> backdrop;          // the stage background: tinted by the scene
    engine::Ref<engine::AudioSource> bonusSource; // plays the bonus loop
    engine::Ref<UIToast> toast;                   // says a combo was found; may be none

    ComboWatcher() = default;
    ComboWatcher(const ComboWatcher& o)
        : Component(o), conductor(o.conductor), lights(o.lights), backdrop(o.backdrop), bonusSource(o.bonusSource),
          toast(o.toast) {}

    // The key a found combo is saved under.
    static std::string Key(const std::string& theme, const std::string& combo) { return theme + "/" + combo; }
    static bool IsFound(const std::string& theme, const std::string& combo);

    // The current theme's combos.
    const std::vector<ComboData>& Combos() const;
    // The tiles heard now: on a performer, in the mix and unmuted.
    static std::vector<const BeatItem*> HeardTiles(const BeatController& conductor);
    // Whether all of `combo` is heard now: each beat it names, or a beat of each category it names,
    // on a performer and unmuted.
    bool Heard(const ComboData& combo) const;
    // The index of the combo whose scene plays (-1: none), and whether the scene shows (when heard).
    int Scene() const { return scene; }
    bool SceneShown() const { return sceneShown; }
    int ScenesStarted() const { return scenesStarted; }

    engine::Event<const ComboData&> onFound;     // found for the first time (saved already)
    engine::Event<const ComboData&> onSceneStart; // a combo held a whole cycle: its scene begins on this tick

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnLateFrame() override;
    void OnDestroyed() override;

private:
    void Listen();
    void Unlisten();
    void OnTick();
    void OnAction(const StageAction& action);
    void StartScene(int index);
    void EndScene();
    void ShowScene(bool shown, const std::string& colour);

    std::vector<bool> armed;  // per combo: heard since the last tick without a break
    int scene = -1;
    bool sceneShown = false;
    int scenesStarted = 0;
    int tickSeen = -1;  // the conductor's tick count when this last ran its tick
    std::shared_ptr<const engine::AudioClip> bonus;
    engine::Color backdropColour = engine::Color::White();
    engine::Ref<BeatController> listened;
    int cycleListener = 0, actionListener = 0, stopListener = 0;
};

}  // namespace game
