// NativeAdsObject: shows one native ad of the direct network inside a panel:
// a cover when there is none, otherwise one of the ad's pictures, chosen at
// random, fitted to the panel's background (by width, by height, or inside
// both, within optional limits) and 10 units inside it, with the picture and
// the AdChoices mark registered with the SDK so it can track views and clicks.
// The direct-network controller hands it ads through Parse. Main thread.
#pragma once
#include <memory>

#include "engine/core/Engine.h"
#include "engine/sdk/AdNetwork.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RawImage.h"

namespace game {

enum class Dimension { Width = 0, Height = 1, Both = 2 };
const char* Name(Dimension d);

class NativeAdsObject : public engine::Component {
    QUIV_COMPONENT(NativeAdsObject)
public:
    Dimension fitBg = Dimension::Both;
    engine::Vec2 limitFitSize;
    bool keepBgSize = false;
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::RawImage> image;
    engine::Ref<engine::Image> adchoice;
    engine::Ref<engine::Object> noAdCover;
    engine::Ref<engine::Label> txtHeadline;
    engine::Ref<engine::Canvas> canvas;
    bool autoUseBgSize = false;

    void Parse(const std::shared_ptr<engine::sdk::NativeAd>& nativeAd);
    // The layout editor's check: copies the background's size into the limits once.
    void OnValidate();
    // The fitted size of a picture of ratio r into a background of W x H (before the 10-unit inset).
    static engine::Vec2 Fit(Dimension mode, double r, engine::Vec2 background, engine::Vec2 limit, engine::Vec2 pixels);

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
};

}  // namespace game
