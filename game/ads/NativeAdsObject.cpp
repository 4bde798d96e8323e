/*
 * Turns a loaded native ad into a picture on a panel. Parse is the centre: it switches the cover,
 * picks a texture, asks Fit for a size, applies that to the image, its collider and possibly the
 * background, and then registers the objects with the ad. Fit is pure arithmetic and can be
 * checked without a scene. OnStarted and OnValidate prepare what Parse relies on, the canvas
 * camera and the size limits.
 */
#include "game/ads/NativeAdsObject.h"

#include <cstdio>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/UIRect.h"
#include "game/scenery/CameraController.h"

namespace game {
namespace {
// Default stream formatting keeps six significant digits: a ratio of 16 to 9 is logged as 1.77778.
std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
}  // namespace

const char* Name(Dimension d) {
    switch (d) {
        case Dimension::Width: return "Width";
        case Dimension::Height: return "Height";
        case Dimension::Both: return "Both";
    }
    return "Other";
}

void NativeAdsObject::OnStarted() {
    if (!canvas) return;
    if (auto* rig = CameraController::Instance()) canvas->WorldCamera = rig->GameCamera;
}

void NativeAdsObject::OnValidate() {
    if (!autoUseBgSize || !bg) return;
    // Cleared so the copy happens once and limits edited by hand afterwards are kept. While bg is
    // missing the request stays set and waits for it.
    autoUseBgSize = false;
    limitFitSize = engine::EnsureRect(bg->GetObject()).Size();
}

// r is width divided by height. For a 300 x 200 background, Both gives 300 x 150 for r = 2 and 200
// x 200 for r = 1, and ignores the limits.
engine::Vec2 NativeAdsObject::Fit(Dimension mode, double r, engine::Vec2 b, engine::Vec2 limit, engine::Vec2 pixels) {
    const double W = b.x, H = b.y;
    double w, h;
    switch (mode) {
        case Dimension::Both:
            if (r > W / H) w = W, h = W / r;
            else w = H * r, h = H;
            break;
        case Dimension::Height:
            // The height is kept and the width follows: r = 2 on 300 x 200 gives 400 x 200. A
            // limit.x of 300 brings that to 300 x 150, keeping the ratio. A limit of 0 means none.
            w = H * r, h = H;
            if (limit.x > 0 && w > limit.x) w = limit.x, h = limit.x / r;
            break;
        case Dimension::Width:
            // The mirror case: r = 0.5 on 300 x 200 gives 300 x 600, and a limit.y of 400 makes it
            // 200 x 400.
            w = W, h = W / r;
            if (limit.y > 0 && h > limit.y) h = limit.y, w = limit.y * r;
            break;
        default: w = pixels.x, h = pixels.y;
    }
    return {float(w), float(h)};
}

// A null ad shows the cover and leaves the rest of the panel as it was.
void NativeAdsObject::Parse(const std::shared_ptr<engine::sdk::NativeAd>& nativeAd) {
    if (noAdCover) {
        if (!nativeAd) {
            noAdCover->SetActive(true);
            return;
        }
        noAdCover->SetActive(false);
    }
    if (!nativeAd) return;  // no cover to show: nothing is expected of an empty ad here
    const auto textures = nativeAd->GetImageTextures();
    for (size_t i = 0; i < textures.size(); ++i)
        engine::Log::Info("Image " + std::to_string(i) + ": " + std::to_string(textures[i].Width) + " : " +
                          std::to_string(textures[i].Height));
    // Without a texture or an image to draw on, the whole canvas is hidden, or this object if it
    // has no canvas.
    if (textures.empty() || !image) {
        (canvas ? canvas->GetObject() : GetObject()).SetActive(false);
        return;
    }
    // Brings back a canvas that an earlier ad without pictures had hidden.
    if (canvas) canvas->GetObject().SetActive(true);
    const auto& tex = textures[size_t(engine::Rand().Range(0, int(textures.size())))];
    // The casts keep the fraction: 1200 by 800 gives 1.5, where whole-number division would give
    // 1.
    const double r = double(tex.Width) / double(tex.Height);
    const engine::Vec2 background = bg ? engine::EnsureRect(bg->GetObject()).Size() : engine::Vec2{};
    const engine::Vec2 size = Fit(fitBg, r, background, limitFitSize, {float(tex.Width), float(tex.Height)});
    char vec[64];
    std::snprintf(vec, sizeof vec, "(%.2f, %.2f)", size.x, size.y);
    engine::Log::Info("ratio: " + Number(r));
    engine::Log::Info(std::string("in-game image size: ") + vec);
    image->Texture = tex.Texture;
    // Takes 10 off each side: a fitted 300 x 150 becomes a picture of 280 x 130.
    const engine::Vec2 picture{size.x - 20, size.y - 20};
    engine::EnsureRect(image->GetObject()).SetSize(picture);
    engine::Object& pictureObject = image->GetObject();
    // The image object is reused from ad to ad, so an existing box is resized rather than a second
    // one added.
    auto* box = pictureObject.GetComponent<engine::BoxCollider2D>();
    if (!box) box = &pictureObject.AddComponent<engine::BoxCollider2D>();
    box->Size = picture;
    // The background takes the fitted size without the inset, which leaves a border around the
    // picture.
    if (!keepBgSize && bg) engine::EnsureRect(bg->GetObject()).SetSize(size);
    // A failed registration is only logged; the picture stays on the panel.
    if (!nativeAd->RegisterImageGameObjects({&pictureObject}))
        engine::Log::Info("admob native: failed to register image textures.");
    if (!nativeAd->RegisterAdChoicesLogoGameObject(adchoice ? &adchoice->GetObject() : nullptr))
        engine::Log::Info("admob native: failed to register adchoice logo.");
}

void NativeAdsObject::ListFields(engine::FieldVisitor& f) {
    f.Enum("fitBg", Name(fitBg));
    f.Value("limitFitSize", limitFitSize);
    f.Value("keepBgSize", keepBgSize);
    f.Ref("bg", bg);
    f.Ref("image", image);
    f.Ref("adchoice", adchoice);
    f.Ref("noAdCover", noAdCover);
    f.Ref("txtHeadline", txtHeadline);
    f.Ref("canvas", canvas);
    f.Value("autoUseBgSize", autoUseBgSize);
    f.Value("picture", image ? image->Texture : std::string());
}

}  // namespace game
