// SpineAnimController: the game's front over an animated character, whether
// it is drawn as a world skeleton or as a skeleton graphic in the UI canvas
// (chosen by isGraphic). Performers load a beat's animation through it, dance
// the verse's animation in time with the stage's clock (PlayInTime) and show or
// hide it through its alpha.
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
    // Plays `anim` looped in time with the game's clock: one pass every `passSeconds` (scaled
    // seconds), at its start at clock time `startTime`, and kept in that phase every frame however
    // the frames fall, until another animation is played or the tracks are cleared. Posed at once,
    // so the frame that asks for it shows it.
    TrackEntry PlayInTime(const std::string& anim, double startTime, double passSeconds, bool mixPrevious = true);
    // The animation PlayInTime keeps in time, if it still plays; none otherwise.
    TrackEntry InTime() const;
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
    void OnLateFrame() override { KeepInTime(); }

private:
    engine::SkeletonPlayer* Target() const;
    // Puts the PlayInTime animation where the clock says, posing again only when it is not there
    // already (the tick that starts it; a change of time scale).
    void KeepInTime();

    std::weak_ptr<engine::TrackEntry> inTime;
    double inTimeStart = 0;
    double inTimePass = 0;

    engine::Ref<engine::SkeletonAnimation> meshRenderer;  // found on first SetDrawOrder
    float deltaTime = 0;
    float lastRecordTime = 0;
};

}  // namespace game
