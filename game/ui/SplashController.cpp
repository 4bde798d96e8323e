/*
 * Runs the loading screen while the next screen set loads in the background. OnStarted counts the
 * launch, then starts the changing text, the load and a timed bar, or a plain timer if there is no
 * bar. OnFrame caps the bar by the real progress, asks for the app-open ad until one shows, and
 * lets the loaded set take over once isDoneLoading is set.
 */
#include "game/ui/SplashController.h"

#include <algorithm>
#include <limits>

#include "engine/core/PrefStore.h"
#include "game/services/GlobalController.h"

namespace game {

void SplashController::OnStarted() {
    StartRoutine(LoadingText());
    const int count = engine::Prefs().GetInt("AppOpenCount", 0);
    appOpen = count < std::numeric_limits<int>::max() ? count + 1 : count;  // a damaged count must not wrap
    engine::Prefs().SetInt("AppOpenCount", appOpen);
    loadSceneAsync = GetEngine().OpenScreenSetInBackground(sceneToLoad);
    // With nothing stored yet the count becomes 1, so an ad is wanted and the set is held until
    // OnFrame releases it. Only a stored count below 0 ends at 0 or less, and then the set may
    // activate by itself.
    showAOA = appOpen > 0;
    loadSceneAsync->allowActivation = appOpen <= 0;
    GlobalController::StartSceneName = "Splash";
    const auto* global = GlobalController::Instance();
    const float duration = global && global->ForTesting ? 0.1f : loadTime;
    engine::Ref<SplashController> self = this;
    auto done = [self] { if (self) self->OnLoadingDone(); };
    UIProgress* bar = loadingBar.Get();
    // The negated test also catches a NaN duration.
    if (!(duration > 0)) {
        // The bar would fill at once without its callback: with no app-open ad the splash would never end.
        if (bar) bar->SetProgress(1, 0);
        OnLoadingDone();
    } else if (bar) {
        bar->SetProgress(1, duration, done);
    } else {
        Invoke("LoadingDone", done, duration);  // no bar in the layout: the same wait, unseen
    }
    const engine::Vec2 s = GetEngine().ScreenSize();
    // A 1080 x 2400 screen has a ratio of 0.45, below 0.5625, and gives 0; exactly 1080 x 1920
    // gives 1.
    const float match = double(s.x) / double(s.y) < 1080.0 / 1920.0 ? 0.0f : 1.0f;
    for (auto& c : canvasScalers)
        if (c) c->MatchWidthOrHeight = match;
}

// A reported progress of 0.45 caps the bar at 0.5, and 0.9 lets it fill.
void SplashController::OnFrame() {
    // The bar fills over loadTime but never shows more than the main set has loaded.
    if (auto* bar = loadingBar.Get(); bar && loadSceneAsync)
        bar->SetLimit(loadSceneAsync->IsDone() ? 1.0f : std::min(1.0f, loadSceneAsync->Progress() / 0.9f));
    if (loadSceneAsync && isDoneLoading) {
        loadSceneAsync->allowActivation = true;
        return;
    }
    // While ShowAOA returns false the next frame asks again; after one success it is not asked any
    // more.
    if (showAOA) {
        auto* global = GlobalController::Instance();
        engine::Ref<SplashController> self = this;
        const bool shown = global && global->ShowAOA([self] { if (self) self->OnAOAClosed(); });
        showAOA = !shown;
    }
}

engine::Routine SplashController::LoadingText() {
    for (;;) {
        for (const char* text : kLoadingTexts) {
            if (loadTxt) loadTxt->SetTr(text);
            // Waits even when there is no label, as the endless loop would otherwise never yield.
            co_await engine::WaitSeconds(0.5);
        }
    }
}

void SplashController::ListFields(engine::FieldVisitor& f) {
    f.Value("sceneToLoad", sceneToLoad);
    f.Ref("loadingBar", loadingBar);
    f.Value("loadTime", loadTime);
    f.Ref("loadTxt", loadTxt);
    f.Value("isDoneLoading", isDoneLoading);
    f.Value("isAOAClosed", isAOAClosed);
    f.Value("showAOA", showAOA);
    f.Value("appOpen", appOpen);
    f.Refs("canvasScalers", canvasScalers);
}

}  // namespace game
