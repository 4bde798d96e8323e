/*
 * Plays one skeleton animation on track 0 and turns the resulting pose into a draw list. Setting a
 * data asset rebuilds the skeleton and animation state together; each frame then advances the
 * state, poses the skeleton and updates its world transforms, which drawing reads. Without data
 * both stay null, and playback and drawing do nothing.
 */
#include "engine/anim/SkeletonPlayer.h"

#include <map>

#include "engine/anim/SkeletonLoader.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

namespace engine {

std::shared_ptr<const SkeletonData> LoadSkeleton(const std::string& relativePath) {
    // Shared while anyone holds it, like clips: performers of one beat share one asset.
    static std::map<std::string, std::weak_ptr<const SkeletonData>> cache;
    // A miss or an expired entry locks to null and falls through to a fresh load. Failed loads are
    // not stored, so the next call tries again.
    if (auto hit = cache[relativePath].lock()) return hit;
    auto path = Resources::Path(relativePath);
    if (!path) return nullptr;
    auto data = LoadSkeletonData(*path);
    if (data) cache[relativePath] = data;
    return data;
}

void SkeletonPlayer::SetDataAsset(std::shared_ptr<const SkeletonData> d) {
    data = std::move(d);
    Initialize();
}

void SkeletonPlayer::Initialize() {
    const Color keep = GetColor();
    const float scale = TimeScale();
    skeleton.reset();
    state.reset();
    if (!data) return;
    skeleton = std::make_unique<Skeleton>(data);
    skeleton->Color = keep;
    state = std::make_unique<AnimationState>(data);
    state->TimeScale = scale;
    if (!StartingAnimation.empty()) state->SetAnimation(0, StartingAnimation, StartingLoop);
    // Posing here lets a Draw before the first Advance show the starting animation.
    state->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
}

std::string SkeletonPlayer::CurrentAnimationName() const {
    if (!state) return {};
    auto entry = state->GetCurrent(0);
    return entry ? std::string(entry->AnimationName()) : std::string();
}

void SkeletonPlayer::SetCurrentAnimationName(const std::string& name) {
    // An empty name leaves the current animation running; use Clear to stop it.
    if (state && !name.empty()) state->SetAnimation(0, name, StartingLoop);
}

void SkeletonPlayer::Clear() {
    if (state) state->ClearTracks();
}

void SkeletonPlayer::Advance(float dt) {
    if (!state || !skeleton) return;
    state->Update(dt);
    state->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
}

void SkeletonPlayer::OnFrame() { Advance(float(Time::Delta())); }

void SkeletonPlayer::SetTimeScale(float scale) {
    // Kept here too, because state may not exist yet.
    timeScale = scale;
    if (state) state->TimeScale = scale;
}

void SkeletonPlayer::SetColor(Color c) {
    color = c;
    if (skeleton) skeleton->Color = c;
}

// The returned list is reused: the next call overwrites it.
const DrawList& SkeletonPlayer::Draw() {
    drawList.Clear();
    if (skeleton) skeleton->BuildDrawList(drawList);
    return drawList;
}

void SkeletonPlayer::Describe(Fields& f) const {
    f.Add("StartingAnimation", StartingAnimation);
    f.Add("CurrentAnimation", CurrentAnimationName());
    f.Add("TimeScale", TimeScale());
    f.Add("Alpha", GetAlpha());
}

}  // namespace engine
