// Colliders: 2D shapes on world objects, in the object's own units, that the
// pointer hits through the main camera (the performers' drop targets, decor
// that reacts to taps). Trigger colliders are hit too; the flag is kept for
// the game. No collision between colliders is computed.
//
//   auto& hit = performer.AddComponent<engine::BoxCollider2D>();
//   hit.Size = {2, 4}; hit.Offset = {0, 2};
//   performer.AddComponent<engine::CircleCollider2D>().Radius = 0.5f;
#pragma once
#include "engine/core/Component.h"

namespace engine {

class Collider2D : public Component {
public:
    Vec2 Offset;
    bool IsTrigger = false;

    // A point in the object's own units lies inside the shape (the edge included).
    virtual bool ContainsLocal(Vec2 p) const = 0;
    // The shape's bounds in the object's own units (y up).
    virtual Rect LocalBounds() const = 0;
};

class BoxCollider2D : public Collider2D {
    QUIV_COMPONENT(BoxCollider2D)
public:
    Vec2 Size{1, 1};
    bool ContainsLocal(Vec2 p) const override;
    Rect LocalBounds() const override { return {Offset.x - Size.x / 2, Offset.y - Size.y / 2, Size.x, Size.y}; }
    void ListFields(FieldVisitor& f) override;
};

class CircleCollider2D : public Collider2D {
    QUIV_COMPONENT(CircleCollider2D)
public:
    float Radius = 0.5f;
    bool ContainsLocal(Vec2 p) const override;
    Rect LocalBounds() const override { return {Offset.x - Radius, Offset.y - Radius, 2 * Radius, 2 * Radius}; }
    void ListFields(FieldVisitor& f) override;
};

}  // namespace engine
