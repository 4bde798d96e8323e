/*
 * Counts this launch, starts loading the next screen set in the background and holds back its
 * activation while a loading bar runs. Until isDoneLoading is set, OnFrame keeps calling ShowAOA
 * until it reports success; after that it lets the screen set activate. A routine cycles the
 * loading text meanwhile.
 */
#include "game/services/SplashController.h"

#include "engine/core/PrefStore.h"
#include "game/services/GlobalController.h"

namespace game {

void SplashController::OnStarted() {
    StartRoutine(LoadingText());
    appOpen = engine::Prefs().GetInt("AppOpenCount", 0) + 1;
    engine::Prefs().SetInt("AppOpenCount", appOpen);
    loadSceneAsync = GetEngine().OpenScreenSetInBackground(sceneToLoad);
    showAOA = appOpen > 0;
    // The stored count starts at 0, so the first launch makes appOpen 1 and the loaded screen set
    // already waits for OnFrame to release it.
    loadSceneAsync->allowActivation = appOpen <= 0;
    GlobalController::StartSceneName = "Splash";
    const auto* global = GlobalController::Instance();
    if (auto* bar = loadingBar.Get()) {
        engine::Ref<SplashController> self = this;
        bar->SetProgress(1, global && global->ForTesting ? 0.1f : loadTime, [self] { if (self) self->OnLoadingDone(); });
    }
    const engine::Vec2 s = GetEngine().ScreenSize();
    // A 1080 x 2400 screen gives 0.45, below 0.5625, so match is 0; 1200 x 1920 gives 0.625, so it
    // is 1.
    const float match = double(s.x) / double(s.y) < 1080.0 / 1920.0 ? 0.0f : 1.0f;
    for (auto& c : canvasScalers)
        if (c) c->MatchWidthOrHeight = match;
}

void SplashController::OnFrame() {
    if (loadSceneAsync && isDoneLoading) {
        loadSceneAsync->allowActivation = true;
        return;
    }
    if (showAOA) {
        auto* global = GlobalController::Instance();
        engine::Ref<SplashController> self = this;
        const bool shown = global && global->ShowAOA([self] { if (self) self->OnAOAClosed(); });
        // A missing controller leaves showAOA true, so the next frame asks again.
        showAOA = !shown;
    }
}

engine::Routine SplashController::LoadingText() {
    for (;;) {
        for (const char* text : {"加载中.", "加载中..", "加载中..."}) {
            if (loadTxt) loadTxt->Text = text;
            co_await engine::WaitSeconds(0.5);
        }
    }
}

void SplashController::Describe(engine::Fields& f) const {
    f.Add("sceneToLoad", sceneToLoad);
    f.AddRef("loadingBar", loadingBar.Get());
    f.Add("loadTime", loadTime);
    f.AddRef("loadTxt", loadTxt.Get());
    f.Add("isDoneLoading", isDoneLoading);
    f.Add("isAOAClosed", isAOAClosed);
    f.Add("showAOA", showAOA);
    f.Add("appOpen", appOpen);
}

}  // namespace game
