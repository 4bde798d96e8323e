// StageController: moves the game between the home screen and the mixing
// stage. It sends a cold start of the main screen set back to the splash,
// shows the home screen when the set starts, starts a theme on the stage,
// returns home, and runs the end-of-level sequence. It shows no screen itself:
// it reports each change to the screens (services/ScreenEvents.h), which hide a
// screen change behind their level-break cover before it runs. A stage opens once the
// theme's loops are decoded (they decode while the cover comes up, and the
// cover waits for them); a theme whose loops fail stays closed, and the home
// screen says which file. The home screen has its music (homeMusic, on the
// sound service's music source, silent while the music switch is off): it
// fades out as a stage opens and starts again back home.
#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "game/services/Singleton.h"

namespace game {

class StageController : public Singleton<StageController> {
    QUIV_COMPONENT(StageController)
public:
    static inline bool IsStart = false;
    static constexpr const char* PlayerEnteredKey = "PlayerEntered";

    static constexpr float kMusicFadeSeconds = 0.5f;

    std::shared_ptr<const engine::AudioClip> sfxWin;
    std::shared_ptr<const engine::AudioClip> homeMusic;  // looped at home; none: home is silent
    int LevelLimit = 20;
    bool IsOver() const { return isOver; }

    void StartGame(int themeIndex);
    void GetBackHome();
    void End(bool win);

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;
    void OnStarted() override;

private:
    void OpenStageWhenLoaded();
    engine::Routine CoOpenStage();
    void OpenStage();
    void PlayHomeMusic();
    void ReplayHomeMusic();
    engine::Routine CoEnd(bool win);
    engine::Routine CoShowEndGameUI(bool win);
    void ShowEndAds();

    bool isOver = false;
    bool redirected = false;
};

}  // namespace game
