// The UI layer on a busy screen at the reference resolution: a scrolling grid
// of 200 cards (images, some radially filled, with handlers), 100 world
// sprites with colliders, 50 labels and 7 dancing skeletons.
//  - BM_UiLogicFrame: one engine frame with a pointer sample (hit test, event
//    dispatch, scroll view) and no drawing.
//  - BM_UiScreenRects: the screen rectangle of every object (what `tree` asks).
//  - BM_UiDrawFrame: the full drawing pass into the software renderer.
// Goal: the logic frame well under 1 ms; the drawn frame within the renderer's 8 ms budget.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SkeletonPlayer.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/SceneRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRect.h"

namespace {
using namespace engine;

// Down, up and click all add to the same `count`, so a tap that raises all three adds 3.
class Tap : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
    QUIV_COMPONENT(Tap)
public:
    int count = 0;
    void OnPointerDown(const PointerEventData&) override { ++count; }
    void OnPointerUp(const PointerEventData&) override { ++count; }
    void OnPointerClick(const PointerEventData&) override { ++count; }
};

// `engine` is declared ahead of `events` because members are built in declaration order and
// `events` takes the engine as its argument. The constructor builds the whole scene, so each
// benchmark creates it before its timed loop.
struct BusyScreen {
    Engine engine;
    EventSystem events{engine};

    BusyScreen() {
        Object& cam = engine.CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.SetLocalPosition({0, 0, -10});
        cam.AddComponent<Camera>().OrthographicSize = 9.6f;
        const char* sprites[] = {"sprites/sandbox/star.svg", "sprites/sandbox/button.svg"};
        for (int i = 0; i < 100; ++i) {
            Object& o = engine.CreateObject("Decor" + std::to_string(i));
            // A 10 by 10 grid centred on the origin, one unit apart, at three depths: sprite 37
            // lands at x = 7 - 4.5 = 2.5, y = 3 - 4.5 = -1.5, z = 37 % 3 = 1.
            o.SetLocalPosition({float(i % 10) - 4.5f, float(i / 10) - 4.5f, float(i % 3)});
            o.SetLocalEuler({0, 0, float(i * 7 % 360)});
            auto& s = o.AddComponent<SpriteRenderer>();
            s.Sprite = sprites[i % 2];
            s.Size = {0.9f, 0.9f};
            s.SortingOrder = i % 4;
            o.AddComponent<BoxCollider2D>().Size = {0.9f, 0.9f};
        }
        Object& root = engine.CreateObject("Canvas");
        root.AddComponent<Canvas>();
        Object& view = engine.CreateObject("List", &root);
        auto& vr = view.AddComponent<UIRect>();
        vr.AnchorMin = {0, 0};
        vr.AnchorMax = {1, 1};
        vr.SizeDelta = {-80, -200};
        Object& content = engine.CreateObject("Content", &view);
        auto& cr = content.AddComponent<UIRect>();
        cr.AnchorMin = cr.AnchorMax = cr.Pivot = {0, 1};
        // 200 cards at 5 a row make 40 rows of 110, and a row reaches 10 + 4 * 198 + 180 = 982 of
        // the 1000. A change to the card count or spacing below must be matched here.
        cr.SizeDelta = {1000, 40 * 110};
        content.AddComponent<Image>().Color = {0.2f, 0.2f, 0.3f, 1};
        auto& scroll = view.AddComponent<ScrollView>();
        scroll.Content = &content;
        scroll.Horizontal = false;
        for (int i = 0; i < 200; ++i) {
            Object& card = engine.CreateObject("Card" + std::to_string(i), &content);
            auto& r = card.AddComponent<UIRect>();
            r.AnchorMin = r.AnchorMax = r.Pivot = {0, 1};
            r.SizeDelta = {180, 100};
            // The integer division i / 5 gives the row before the cast. Card 7 is in column 2 of
            // row 1: x = 10 + 2 * 198 = 406, y = -10 - 110 = -120.
            card.SetLocalPosition({10 + float(i % 5) * 198, -10 - float(i / 5) * 110, 0});
            auto& img = card.AddComponent<Image>();
            img.Sprite = sprites[i % 2];
            if (i % 7 == 0) {
                img.Fill = FillMethod::Radial360;
                img.FillAmount = float(i % 10) / 10;
            }
            card.AddComponent<Tap>();
            if (i % 4 == 0) {
                Object& text = engine.CreateObject("Label", &card);
                auto& tr = text.AddComponent<UIRect>();
                tr.AnchorMin = {0, 0};
                tr.AnchorMax = {1, 1};
                tr.SizeDelta = {0, 0};
                auto& label = text.AddComponent<Label>();
                // Half of the 50 labels carry a size tag (cards 0, 8, 16), the other half plain
                // Chinese text (cards 4, 12, 20).
                label.Text = i % 8 == 0 ? "Lv.<size=48>" + std::to_string(i) + "</size>" : "每日奖励";
                label.FontSize = 32;
                label.Alignment = TextAlignment::MiddleCenter;
                label.RaycastTarget = false;
            }
        }
        // Seven dancing performers in the canvas, as on the stage.
        auto dancer = LoadSkeleton("skeletons/drums.json");
        for (int i = 0; i < 7; ++i) {
            Object& o = engine.CreateObject("Dancer" + std::to_string(i), &root);
            o.AddComponent<UIRect>().SizeDelta = {220, 360};
            o.SetLocalPosition({-450 + 150.0f * float(i), 300, 0});
            auto& graphic = o.AddComponent<SkeletonGraphic>();
            graphic.StartingAnimation = i % 2 ? "Sound_1" : "Sound_2";
            graphic.SetDataAsset(dancer);
        }
        // Runs the first frame here, which keeps it out of the timed loops.
        engine.Step();
    }

    // A finger going down, sweeping up and down the list for a second, and lifting.
    void PointerFor(long long frame) {
        // y falls from 1400 to 1400 - 20 * 30 = 800 at phase 30 and is back at 1380 when phase 59
        // lifts the finger. Frame 60 is phase 0 again and starts the next press.
        const int phase = int(frame % 60);
        const float y = 1400 - 20.0f * float(phase < 30 ? phase : 60 - phase);
        const PointerAction a = phase == 0 ? PointerAction::Down : phase == 59 ? PointerAction::Up : PointerAction::Move;
        engine.GetInput().PushPointer(a, {300 + float(phase), y});
    }
};

void BM_UiLogicFrame(benchmark::State& state) {
    BusyScreen screen;
    long long frame = 0;
    for (auto _ : state) {
        // Pushed before the step so that this frame handles it; `frame` starts at 0, so a run
        // opens with the finger going down.
        screen.PointerFor(frame++);
        screen.engine.Step();
    }
}

void BM_UiScreenRects(benchmark::State& state) {
    BusyScreen screen;
    for (auto _ : state) {
        size_t n = 0;
        screen.engine.VisitAll([&](Object& o) {
            n += ScreenRectOf(o).has_value();
            return true;
        });
        benchmark::DoNotOptimize(n);
    }
}

void BM_UiDrawFrame(benchmark::State& state) {
    // The 0 keeps a driver already set in the environment. SDL reads the variable when video
    // starts, so this comes before the renderer.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    BusyScreen screen;
    gfx::Renderer renderer(1080, 1920, int(state.range(0)));
    // The renderer is declared before the cache and the scene that are built on it, so it is
    // destroyed after them.
    gfx::TextureCache textures(renderer, QUIV_CONTENT_DIR);
    renderer.SetFont(std::make_shared<gfx::Font>());
    SceneRenderer scene(screen.engine, renderer, textures);
    scene.Draw();  // rasterises sprites and text runs once, as a screen's first frame does
    long long frame = 0;
    for (auto _ : state) {
        screen.PointerFor(frame++);
        screen.engine.Step();
        scene.Draw();
    }
}

}  // namespace

BENCHMARK(BM_UiLogicFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiScreenRects)->Unit(benchmark::kMicrosecond);
// Reports wall time, since the main thread's CPU time would leave out work done on other threads.
BENCHMARK(BM_UiDrawFrame)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
