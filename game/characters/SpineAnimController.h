// SpineAnimController: the game's front over an animated character, whether
// it is drawn as a world skeleton or as a skeleton graphic in the UI canvas
// (chosen by isGraphic). Performers load a beat's animation through it, play
// the per-verse animation on every tick and show or hide it through its alpha.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/SkeletonPlayer.h"
#include "engine/core/Engine.h"

namespace game {

using TrackEntry = std::shared_ptr<engine::TrackEntry>;

class SpineAnimController : public engine::Component {
    QUIV_COMPONENT(SpineAnimController)
public:
    engine::Ref<engine::SkeletonAnimation> SkeletonData;  // world target
    engine::Ref<engine::SkeletonGraphic> animatorGraphic;  // UI target
    bool isGraphic = false;
    bool IgnoreTimescale = false;

    std::string CurrentAnimationName() const;               // world only
    void SetCurrentAnimationName(const std::string& name);  // world only
    std::string GetAnimationName() const;
    TrackEntry PlayAnim(const std::string& anim, bool loop, bool mixPrevious = true, float delay = 0,
                        std::function<void()> onEnd = {});
    TrackEntry AddAnimToQueue(const std::string& anim, bool loop, float delay, float mixDuration);  // world only
    void ChangeSkin(const std::string& skin);
    // Skins worn over that one (the equipped outfit and headset), top first.
    void SetSkinLayers(const std::vector<std::string>& skins);
    void FlipX(bool isFlip);                         // world only
    engine::SkeletonAnimation* GetSkeleton() const;  // world only
    void StopAllAnimations(bool resetPose);
    void SetUpPose();                                // world only
    void SetDrawOrder(int order);
    void SetTimeScale(float timeScale);
    void Fade(float to, float time);
    void SetSkeletonDataAsset(std::shared_ptr<const engine::SkeletonData> asset);
    void SetAnimationName(const std::string& name);
    void SetColorAlpha(float f);                     // graphic only

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    engine::SkeletonPlayer* Target() const;

    engine::Ref<engine::SkeletonAnimation> meshRenderer;  // found on first SetDrawOrder
    float deltaTime = 0;
    float lastRecordTime = 0;
};

}  // namespace game
