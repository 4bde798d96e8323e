#include "game/characters/Breathing.h"

#include <cmath>
#include <numbers>

#include "engine/ui/UIRect.h"

namespace game {

void Breathing::OnStarted() { baseY = GetObject().LocalPosition().y; }

void Breathing::OnLateFrame() {
    engine::Object& o = GetObject();
    const double t = GetEngine().GetClock().Time() + double(Offset);
    amount = Seconds > 0 ? float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * t / double(Seconds))) : 0.0f;
    const float tall = 1 + Depth * amount;
    o.SetLocalScale({1 - Depth / 3 * amount, tall, 1});
    // Scaled about its pivot: lifted by what the scale took from below it, so its bottom stays put.
    float below = 0;
    if (const auto* rect = o.GetComponent<engine::UIRect>()) below = rect->Pivot.y * rect->Size().y;
    const engine::Vec3 at = o.LocalPosition();
    o.SetLocalPosition({at.x, baseY + below * (tall - 1), at.z});
}

void Breathing::ListFields(engine::FieldVisitor& f) {
    f.Value("Seconds", Seconds);
    f.Value("Depth", Depth);
    f.Value("Offset", Offset);
    f.Value("amount", amount);
}

}  // namespace game
