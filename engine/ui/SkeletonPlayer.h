// Skeleton components: an animated skeleton in the object tree.
//   SkeletonAnimation — in the world (performers on the stage), placed by its
//                       object's transform, Scale world units per skeleton unit.
//   SkeletonGraphic   — inside the UI canvas, fitted to its UI rectangle.
// Both hold a data asset, build their skeleton and animation state from it,
// start a starting animation, and advance on scaled time every frame.
//
//   auto& dancer = obj.AddComponent<engine::SkeletonAnimation>();
//   dancer.SetDataAsset(engine::LoadSkeleton("skeletons/dancer.json"));
//   dancer.State()->SetAnimation(0, "Sound_1", true);
#pragma once
#include <memory>
#include <string>

#include "engine/anim/AnimationState.h"
#include "engine/anim/DrawList.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/core/Tween.h"
#include "engine/ui/Drawable.h"

namespace engine {

// A skeleton data asset by content path, loaded once per path.
std::shared_ptr<const SkeletonData> LoadSkeleton(const std::string& relativePath);

class SkeletonPlayer : public Component, public AlphaTarget, public Drawable {
public:
    std::string StartingAnimation;  // started at each initialisation (none when empty)
    bool StartingLoop = true;

    // Replaces the data asset and builds a new skeleton and state from it.
    void SetDataAsset(std::shared_ptr<const SkeletonData> data);
    const std::shared_ptr<const SkeletonData>& DataAsset() const { return data; }
    void Initialize();

    Skeleton* GetSkeleton() { return skeleton.get(); }
    AnimationState* State() { return state.get(); }
    // The animation on track 0, or "" (the world skeleton's "current animation name").
    std::string CurrentAnimationName() const;
    void SetCurrentAnimationName(const std::string& name);  // starts it on track 0
    void Clear();                                           // every track cleared
    // Advance by dt seconds (animation time scale applied inside the state).
    void Advance(float dt);
    float TimeScale() const { return state ? state->TimeScale : timeScale; }
    void SetTimeScale(float scale);
    Color GetColor() const { return skeleton ? skeleton->Color : color; }
    void SetColor(Color c);
    float GetAlpha() const override { return GetColor().a; }
    void SetAlpha(float a) override { Color c = GetColor(); c.a = a; SetColor(c); }

    // The posed skeleton in skeleton space (y up).
    const DrawList& Pose();
    // Draws the posed skeleton mapped by `toSkeleton` (skeleton units to the context's units).
    void DrawPose(const DrawContext& context, const Affine2& toSkeleton) const;

    void ListFields(FieldVisitor& f) override;

protected:
    void OnCreated() override { if (data && !skeleton) Initialize(); }
    void OnFrame() override;

private:
    std::shared_ptr<const SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationState> state;
    mutable DrawList drawList;
    float timeScale = 1;
    Color color = Color::White();

public:
    SkeletonPlayer() = default;
    SkeletonPlayer(const SkeletonPlayer& o)
        : Component(o), StartingAnimation(o.StartingAnimation), StartingLoop(o.StartingLoop), data(o.data),
          timeScale(o.TimeScale()), color(o.GetColor()) {}
};

class SkeletonAnimation : public SkeletonPlayer {
    QUIV_COMPONENT(SkeletonAnimation)
public:
    float Scale = 0.01f;      // world units per skeleton unit; the skeleton's origin is the object's
    int SortingOrder = 0;
    void Draw(const DrawContext& context) const override;
    int DrawOrder() const override { return SortingOrder; }
};

class SkeletonGraphic : public SkeletonPlayer {
    QUIV_COMPONENT(SkeletonGraphic)
public:
    float Scale = 1;          // canvas units per skeleton unit; the origin stands at the rectangle's bottom centre
    void Draw(const DrawContext& context) const override;
};

}  // namespace engine
