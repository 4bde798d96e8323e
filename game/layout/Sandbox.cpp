/*
 * Builds a single test canvas that shows one sample of each basic piece: text in two scripts, a
 * radial fill, a toggle, a press target, a scroll list and an animated skeleton. The press target
 * and the list's buttons report to one SandboxProbe on the canvas, which counts presses and keeps
 * the name of the last, so a test can read the outcome there.
 */
#include "game/layout/Sandbox.h"

#include "engine/ui/ScrollView.h"
#include "engine/ui/SkeletonPlayer.h"
#include "engine/ui/Toggle.h"
#include "game/layout/LayoutKit.h"
#include "game/widgets/UIButton.h"

namespace game {
namespace {
constexpr engine::Color kInk{0.12f, 0.10f, 0.20f, 1};
constexpr engine::Color kAccent{0.98f, 0.45f, 0.35f, 1};
}  // namespace

void BuildSandbox(engine::Engine& e) {
    engine::Object& canvas = kit::CanvasWithCamera(e, "Sandbox");
    kit::Picture(kit::Fill(e, "Background", &canvas), "", {0.96f, 0.94f, 0.90f, 1});
    auto& probe = canvas.AddComponent<SandboxProbe>();
    engine::Ref<SandboxProbe> probeRef = &probe;

    kit::Text(kit::Panel(e, "Title", &canvas, {0, 820}, {1000, 120}), kit::Literal("<b>Sandbox</b>"), 72, kInk);
    kit::Text(kit::Panel(e, "Scripts", &canvas, {0, 690}, {1000, 100}), kit::Literal("每日奖励 · Daily Bonus"), 56, kInk);

    // A quarter of a radial fill, clockwise from the top.
    engine::Object& dial = kit::Panel(e, "RadialFill", &canvas, {-270, 380}, {360, 360});
    // The track and the fill have the same size and place, with the track created first, so it
    // shows through where the fill does not reach.
    kit::Picture(kit::Panel(e, "Track", &dial, {0, 0}, {360, 360}), "", {0.85f, 0.82f, 0.78f, 1});
    auto& fill = kit::Picture(kit::Panel(e, "Fill", &dial, {0, 0}, {360, 360}), "", kAccent);
    fill.Fill = engine::FillMethod::Radial360;
    fill.FillAmount = 0.25f;

    engine::Object& toggleObject = kit::Panel(e, "Toggle", &canvas, {270, 380}, {200, 200});
    auto& look = kit::Picture(toggleObject, "sprites/sandbox/star.svg");
    auto& toggle = toggleObject.AddComponent<engine::Toggle>();
    toggle.Target = &look;
    toggle.OnSprite = "sprites/sandbox/star.svg";
    toggle.OffSprite = "sprites/sandbox/button.svg";

    // A press target for real-input tests: counts into the probe.
    engine::Object& press = kit::Panel(e, "Press", &canvas, {270, 80}, {360, 140});
    kit::Picture(press, "sprites/sandbox/button.svg");
    kit::Text(kit::Fill(e, "Label", &press), kit::Literal("Press"), 48, engine::Color::White());
    press.AddComponent<UIButton>().onPress.AddListener([probeRef] {
        if (!probeRef) return;
        ++probeRef->Presses;
        probeRef->LastPressed = "Press";
    });

    // A scroll view of buttons.
    engine::Object& list = kit::Panel(e, "List", &canvas, {-270, -300}, {420, 700});
    kit::Picture(list, "", {0.88f, 0.86f, 0.83f, 1});
    auto& scroll = list.AddComponent<engine::ScrollView>();
    scroll.Horizontal = false;
    // The content goes under the scroll view's own viewport object rather than under the list.
    engine::Object& content = e.CreateObject("Content", &scroll.ViewportObject());
    auto& contentRect = content.AddComponent<engine::UIRect>();
    contentRect.AnchorMin = {0, 1};
    contentRect.AnchorMax = {1, 1};
    contentRect.Pivot = {0.5f, 1};
    // Twelve rows of 130 units make 1560, more than twice the 700 high list, so there is something
    // to scroll.
    contentRect.SizeDelta = {0, 12 * 130.0f};
    scroll.Content = &content;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "Item_" + std::to_string(i);
        engine::Object& item = kit::Panel(e, name, &content, {0, 0}, {360, 110});
        auto& r = *item.GetComponent<engine::UIRect>();
        // Anchored to the content's top centre, so the offsets count downwards from the top: item
        // 0 has its centre at -70 and item 11 at -1500, whose lower edge at -1555 still lies
        // within the 1560.
        r.AnchorMin = r.AnchorMax = {0.5f, 1};
        item.SetLocalPosition({0, -70.0f - 130.0f * float(i), 0});
        kit::Picture(item, "sprites/sandbox/button.svg");
        kit::Text(kit::Fill(e, "Label", &item), kit::Literal("按钮 " + std::to_string(i + 1)), 40);
        auto& button = item.AddComponent<UIButton>();
        button.draggableRoot = &scroll;
        // The name is captured by value, since the loop's string is gone by the time of a press.
        // Names count from 0 and labels from 1, so the button labelled 4 reports Item_3.
        button.onPress.AddListener([probeRef, name] {
            if (!probeRef) return;
            ++probeRef->Presses;
            probeRef->LastPressed = name;
        });
    }

    // A dancer in the canvas.
    engine::Object& dancerObject = kit::Panel(e, "Dancer", &canvas, {270, -420}, {360, 560});
    auto& dancer = dancerObject.AddComponent<engine::SkeletonGraphic>();
    // The animation and the scale are set before the skeleton data is handed over.
    dancer.StartingAnimation = "Sound_1";
    dancer.Scale = 2.2f;
    dancer.SetDataAsset(engine::LoadSkeleton("skeletons/dancer.json"));
}

}  // namespace game
