/*
 * Passes animation, skin and alpha calls on to one of two skeleton players; isGraphic picks the
 * player for the calls that serve both. PlayInTime starts a looped animation and leaves behind its
 * track entry, start time and pass length. KeepInTime reads these every late frame and moves the
 * track to where the engine's clock puts it, until the entry is gone or replaced. Calls that find
 * no player do nothing or return an empty result.
 */
#include "game/characters/SpineAnimController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace game {

void SpineAnimController::OnCreated() {
    // A layout may leave the targets to be found on the same object.
    if (!SkeletonData) SkeletonData = GetObject().GetComponent<engine::SkeletonAnimation>();
    // Both players are looked for whatever isGraphic says, so changing it later still finds its
    // target.
    if (!animatorGraphic) animatorGraphic = GetObject().GetComponent<engine::SkeletonGraphic>();
}

engine::SkeletonPlayer* SpineAnimController::Target() const {
    // The casts give both branches one type, which the conditional operator needs. The result is
    // null when the chosen reference is empty, so callers check it.
    return isGraphic ? static_cast<engine::SkeletonPlayer*>(animatorGraphic.Get())
                     : static_cast<engine::SkeletonPlayer*>(SkeletonData.Get());
}

void SpineAnimController::OnFrame() {
    if (!IgnoreTimescale || engine::Time::Scale() != 0) return;
    const float now = float(engine::Time::Real());
    deltaTime = now - lastRecordTime;
    if (auto* world = SkeletonData.Get()) world->Advance(deltaTime);
    lastRecordTime = now;
}

std::string SpineAnimController::CurrentAnimationName() const {
    return SkeletonData ? SkeletonData->CurrentAnimationName() : std::string();
}

void SpineAnimController::SetCurrentAnimationName(const std::string& name) {
    if (auto* world = SkeletonData.Get()) world->SetCurrentAnimationName(name);
}

std::string SpineAnimController::GetAnimationName() const {
    // For a graphic this is the StartingAnimation field that SetAnimationName writes, not a
    // reading of the track.
    if (isGraphic) return animatorGraphic ? animatorGraphic->StartingAnimation : std::string();
    return CurrentAnimationName();
}

TrackEntry SpineAnimController::PlayAnim(const std::string& anim, bool loop, bool mixPrevious, float delay,
                                         std::function<void()> onEnd) {
    engine::SkeletonPlayer* target = Target();
    if (!target || !target->State()) return nullptr;
    TrackEntry entry = target->State()->SetAnimation(0, anim, loop, delay);
    if (!entry) return nullptr;
    // A zero mix switches to the new animation at once; otherwise the entry keeps the mix it was
    // created with.
    if (!mixPrevious) entry->MixDuration = 0;
    if (onEnd) entry->OnComplete([onEnd](engine::TrackEntry&) { onEnd(); });
    return entry;
}

TrackEntry SpineAnimController::PlayInTime(const std::string& anim, double startTime, double passSeconds,
                                           bool mixPrevious) {
    // Forgotten first, so that a start that fails below leaves no earlier animation being
    // corrected.
    inTime.reset();
    TrackEntry entry = PlayAnim(anim, true, mixPrevious, 0, {});
    // Written as a negated comparison so that NaN is refused as well as zero and negative lengths.
    // The animation then still loops, at its own speed and without correction.
    if (!entry || !(passSeconds > 0) || entry->Duration() <= 0) return entry;
    // Between the corrections the runtime's own advance keeps the pace.
    entry->TimeScale = float(double(entry->Duration()) / passSeconds);
    // KeepInTime reads all three fields, so they are set before it is called. The check above has
    // made the pass length positive, which its division relies on.
    inTime = entry;
    inTimeStart = startTime;
    inTimePass = passSeconds;
    KeepInTime();
    return entry;
}

TrackEntry SpineAnimController::InTime() const {
    TrackEntry entry = inTime.lock();
    engine::SkeletonPlayer* target = Target();
    // Being alive is not enough: a caller may still hold the entry after another animation took
    // track 0, so it must also be the current one there.
    if (!entry || !target || !target->State() || target->State()->GetCurrent(0) != entry) return nullptr;
    return entry;
}

void SpineAnimController::KeepInTime() {
    if (inTime.expired()) return;
    TrackEntry entry = InTime();
    if (!entry) {
        // Once replaced, the entry is dropped for good and later frames leave at the first check.
        inTime.reset();
        return;
    }
    constexpr double kInStep = 1e-4;  // seconds of the animation: far below a frame
    const double since = GetEngine().GetClock().Time() - inTimeStart;
    // Track time counts on through the loops and is not wrapped. A 2 s animation with a 4 s pass,
    // 6 s after its start, belongs at 6 * 2 / 4 = 3 s, halfway through its second loop. Before the
    // start time it waits at 0.
    const double want = std::max(0.0, since) * double(entry->Duration()) / inTimePass;
    if (std::abs(entry->TrackTime() - want) <= kInStep) return;
    entry->SetTrackTime(want);
    // A step of zero poses the skeleton at the new time without moving it further. Target() cannot
    // be null here, because InTime() has just returned an entry.
    Target()->Advance(0);
}

TrackEntry SpineAnimController::AddAnimToQueue(const std::string& anim, bool loop, float delay, float mixDuration) {
    auto* world = SkeletonData.Get();
    if (!world || !world->State()) return nullptr;
    TrackEntry entry = world->State()->AddAnimation(0, anim, loop, delay);
    if (entry) entry->MixDuration = mixDuration;
    return entry;
}

void SpineAnimController::ChangeSkin(const std::string& skin) {
    if (auto* target = Target(); target && target->GetSkeleton()) target->GetSkeleton()->SetSkin(skin);
}

void SpineAnimController::SetSkinLayers(const std::vector<std::string>& skins) {
    if (auto* target = Target(); target && target->GetSkeleton()) target->GetSkeleton()->SetSkinLayers(skins);
}

void SpineAnimController::FlipX(bool isFlip) {
    // Writes exactly -1 or 1, so any other horizontal scale is replaced.
    if (auto* world = SkeletonData.Get(); world && world->GetSkeleton()) world->GetSkeleton()->ScaleX = isFlip ? -1.0f : 1.0f;
}

engine::SkeletonAnimation* SpineAnimController::GetSkeleton() const { return SkeletonData.Get(); }

void SpineAnimController::StopAllAnimations(bool resetPose) {
    if (isGraphic) {
        // resetPose plays no part for a graphic.
        if (auto* g = animatorGraphic.Get()) g->Clear();
        return;
    }
    auto* world = SkeletonData.Get();
    if (!world) return;
    world->Clear();
    if (resetPose && world->GetSkeleton()) {
        world->GetSkeleton()->SetToSetupPose();
        // Bones are drawn from their world transforms, so these are worked out again after the
        // local pose changes.
        world->GetSkeleton()->UpdateWorldTransform();
    }
}

void SpineAnimController::SetUpPose() {
    auto* world = SkeletonData.Get();
    if (!world || !world->State() || !world->GetSkeleton()) return;
    // Poses the skeleton from the tracks as they stand, without advancing them; this is not the
    // skeleton's setup pose.
    world->State()->Apply(*world->GetSkeleton());
    world->GetSkeleton()->UpdateWorldTransform();
}

void SpineAnimController::SetDrawOrder(int order) {
    // The lookup ignores isGraphic and is repeated on each call until it finds a component.
    if (!meshRenderer) meshRenderer = GetObject().GetComponent<engine::SkeletonAnimation>();
    if (auto* r = meshRenderer.Get()) r->SortingOrder = order;
}

void SpineAnimController::SetTimeScale(float timeScale) {
    if (auto* target = Target()) target->SetTimeScale(timeScale);
}

void SpineAnimController::Fade(float to, float time) {
    engine::SkeletonPlayer* target = Target();
    if (!target) return;
    // The tween runs on after this call, so it holds a Ref and checks it before each write instead
    // of keeping a raw pointer. It stays with this player even if isGraphic changes meanwhile.
    engine::Ref<engine::SkeletonPlayer> ref = target;
    GetEngine().Tweens().Value(target->GetObject(), target->GetAlpha(), to, time, [ref](float a) {
        if (ref) ref->SetAlpha(a);
    });
}

void SpineAnimController::SetSkeletonDataAsset(std::shared_ptr<const engine::SkeletonData> asset) {
    if (auto* target = Target()) target->SetDataAsset(std::move(asset));
}

void SpineAnimController::SetAnimationName(const std::string& name) {
    if (isGraphic) {
        if (auto* g = animatorGraphic.Get()) g->StartingAnimation = name;
        return;
    }
    if (auto* world = SkeletonData.Get()) {
        world->StartingAnimation = name;
        // A world skeleton also switches its current animation; the graphic branch above changes
        // only the stored name.
        world->SetCurrentAnimationName(name);
    }
}

void SpineAnimController::SetColorAlpha(float f) {
    if (!isGraphic) return;
    if (auto* g = animatorGraphic.Get()) g->SetAlpha(f);
}

void SpineAnimController::ListFields(engine::FieldVisitor& f) {
    f.Ref("SkeletonData", SkeletonData);
    f.Ref("animatorGraphic", animatorGraphic);
    f.Value("isGraphic", isGraphic);
    f.Value("IgnoreTimescale", IgnoreTimescale);
    f.Value("CurrentAnimationName", GetAnimationName());
    f.Value("deltaTime", deltaTime);
    f.Value("lastRecordTime", lastRecordTime);
    f.Ref("meshRenderer", meshRenderer);
}

}  // namespace game
