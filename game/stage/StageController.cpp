#include "engine/core/Services.h"
#include "game/stage/StageController.h"

#include <algorithm>

#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/services/ScreenEvents.h"
#include "game/services/SoundController.h"
#include "game/stage/BeatController.h"
#include "game/scenery/CameraController.h"
#include "game/stage/LevelController.h"
#include "game/stage/LevelGoal.h"

namespace game {
namespace {
[[maybe_unused]] const bool startResets = engine::Services::AtReset([] { StageController::IsStart = false; });

// The screens show the stage screen GlobalController::CurrentStage names.
void ShowStageScreen() {
    if (auto* screens = ScreenEvents::Current()) screens->StageScreenChanged();
}
}  // namespace

void StageController::OnCreated() {
    // Still "Game": the splash never ran in this process, so go there first.
    if (GlobalController::StartSceneName == GetEngine().ActiveScreenSet()) {
        // Gone at once, so that no read of Instance finds it before the splash replaces this set.
        redirected = true;
        Destroy();
        GetEngine().Destroy(*this);
        GetEngine().OpenScreenSet("Splash");
        return;
    }
    Register();
}

void StageController::OnStarted() {
    if (redirected) return;
    GlobalController::CurrentStage = StageScreen::Home;
    ShowStageScreen();
    if (auto* global = GlobalController::Instance()) global->ShowBanner();
    PlayHomeMusic();
}

void StageController::PlayHomeMusic() {
    auto* sound = SoundController::Instance();
    if (!sound || !homeMusic) return;
    // The stored switch holds from the start: a player who turned the music off hears none on the next run.
    if (!GlobalController::IsBgmOn) sound->Mute();
    sound->PlayMusic(homeMusic, true);
}

void StageController::ReplayHomeMusic() {
    auto* sound = SoundController::Instance();
    if (!sound) return;
    if (sound->StoppedMusic()) sound->ReplayMusic();
    else PlayHomeMusic();
}

void StageController::StartGame(int themeIndex) {
    // The stage's own loops take over: the home music fades out and stops, keeping its volume for later.
    if (auto* sound = SoundController::Instance()) sound->FadeMusic(0, kMusicFadeSeconds);
    if (auto* beats = BeatController::Instance()) beats->SetUp(themeIndex);
    auto* screens = ScreenEvents::Current();
    if (!screens) return;
    engine::Ref<StageController> self = this;
    screens->ScreenChangeComing([self] { if (self) self->OpenStageWhenLoaded(); });
}

void StageController::OpenStageWhenLoaded() {
    // The cover is up; it stays up while the theme's loops are still decoding.
    const auto* beats = BeatController::Instance();
    if (beats && !beats->ClipsReady()) {
        StartRoutine(CoOpenStage());
        return;
    }
    OpenStage();
}

engine::Routine StageController::CoOpenStage() {
    for (const BeatController* beats; (beats = BeatController::Instance()) && !beats->ClipsReady();)
        co_await engine::NextFrame();
    OpenStage();
}

void StageController::OpenStage() {
    std::string error, file;
    auto* beats = BeatController::Instance();
    if (beats && !beats->TakeClips(error, &file)) {
        // Never a stage without its sounds: back home, saying which file let it down.
        engine::Log::Error(error + "; the stage is not opened");
        beats->StopAll();
        GlobalController::CurrentStage = StageScreen::Home;
        ShowStageScreen();
        if (auto* global = GlobalController::Instance()) global->StopShowAds();
        ReplayHomeMusic();
        if (auto* screens = ScreenEvents::Current()) screens->ThemeFailed(file);
        return;
    }
    GlobalController::CurrentStage = StageScreen::InGame;
    ShowStageScreen();
}

void StageController::GetBackHome() {
    auto* screens = ScreenEvents::Current();
    if (!screens) return;
    engine::Ref<StageController> self = this;
    screens->ScreenChangeComing([self] {
        if (auto* beats = BeatController::Instance()) beats->StopAll();
        GlobalController::CurrentStage = StageScreen::Home;
        ShowStageScreen();
        if (auto* global = GlobalController::Instance()) global->StopShowAds();
        if (self) self->ReplayHomeMusic();
    });
}

void StageController::End(bool win) {
    if (isOver) return;
    isOver = true;
    StartRoutine(CoEnd(win));
}

engine::Routine StageController::CoEnd(bool win) {
    if (!win) {
        co_await engine::WaitSeconds(1.0);
        StartRoutine(CoShowEndGameUI(false));
        co_return;
    }
    co_await engine::WaitSeconds(2.0);
    // A goal met pays its coins, once per level (pressed before it, the trophy wins without them).
    if (auto* goal = LevelGoal::Instance()) goal->PayOnWin();
    if (auto* data = DataController::Instance()) {
        auto& levels = data->Data.Levels;
        const int current = GlobalController::CurrentLevelIndex;
        if (std::find(levels.begin(), levels.end(), current) == levels.end() || current == 1) levels.push_back(current);
        // The level rules pick the next one from the finished list, so a replayed level leads back to
        // the first unfinished one rather than to its neighbour.
        const int next = LevelController::GetNextLevelInOrder();
        GlobalController::CurrentLevelIndex = next;
        data->Data.LevelIndex = next;
        data->SaveData();
    }
    StartRoutine(CoShowEndGameUI(true));
    GlobalController::ReplayCount = 0;
}

engine::Routine StageController::CoShowEndGameUI(bool win) {
    if (win) {
        if (auto* sound = SoundController::Instance()) sound->PlaySingle(sfxWin, 1, false, 1);
        if (auto* screens = ScreenEvents::Current()) screens->LevelWon();
    }
    co_await engine::WaitSeconds(0.5);
    if (auto* screens = ScreenEvents::Current()) screens->LevelEnded(win);
    if (auto* cam = CameraController::Instance()) {
        engine::Ref<StageController> self = this;
        cam->EndCam([self] { if (self) self->ShowEndAds(); });
    }
}

void StageController::ShowEndAds() {
    if (auto* global = GlobalController::Instance()) global->ShowMREC(false);
}

void StageController::ListFields(engine::FieldVisitor& f) {
    f.Value("IsOver", isOver);
    f.Value("IsStart", IsStart);
    f.Value("LevelLimit", LevelLimit);
    f.Value("sfxWin", sfxWin ? sfxWin->Name() : std::string());
    f.Value("homeMusic", homeMusic ? homeMusic->Name() : std::string());
    f.Enum("CurrentStage", Name(GlobalController::CurrentStage));
    f.Value("CurrentLevelIndex", GlobalController::CurrentLevelIndex);
}

}  // namespace game
