// SplashController: the splash screen set's one component of note. It counts
// the start, loads the main screen set in the background with its activation
// held, animates the loading text and bar, asks every frame for an app-open ad,
// and lets the main screen set in when the bar is full or the ad is closed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Catalogue.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/widgets/UIProgress.h"

namespace game {

class SplashController : public engine::Component {
    QUIV_COMPONENT(SplashController)
public:
    // The loading text's steps, 0.5 s each, in the player's language.
    static constexpr const char* kLoadingTexts[3] = {engine::TrNoop("Loading."), engine::TrNoop("Loading.."),
                                                     engine::TrNoop("Loading...")};

    std::string sceneToLoad = "Game";
    engine::Ref<UIProgress> loadingBar;
    float loadTime = 6;
    std::vector<engine::Ref<engine::Canvas>> canvasScalers;
    engine::Ref<engine::Label> loadTxt;

    bool IsDoneLoading() const { return isDoneLoading; }
    int AppOpen() const { return appOpen; }
    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    engine::Routine LoadingText();
    void OnLoadingDone() { isDoneLoading = true; }
    void OnAOAClosed() { if (loadSceneAsync) loadSceneAsync->allowActivation = true; }

    std::shared_ptr<engine::ScreenSetLoad> loadSceneAsync;
    bool isDoneLoading = false;
    bool isAOAClosed = false;
    bool showAOA = false;
    int appOpen = 0;
};

}  // namespace game
