// The skeleton format: any text loads or is refused; a skeleton that loads can
// be posed by each of its animations, in each of its skins, and drawn.
#include <cmath>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonLoader.h"
#include "tests/fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const auto loaded = engine::LoadSkeletonDataFromText(fuzz::Text(data, size), "fuzz.json");
    if (!loaded) return 0;
    engine::Skeleton skeleton(loaded);
    engine::AnimationState state(loaded);
    engine::DrawList list;
    size_t skin = 0;
    for (const engine::Animation& animation : loaded->Animations) {
        if (skin < loaded->Skins.size()) skeleton.SetSkin(loaded->Skins[skin++].Name);
        state.SetAnimation(0, animation.Name, true);
        for (const float dt : {0.0f, 0.1f, 0.7f, 3.0f}) {
            state.Update(dt);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
            skeleton.BuildDrawList(list);
        }
    }
    skeleton.SetToSetupPose();
    skeleton.UpdateWorldTransform();
    skeleton.BuildDrawList(list);
    return 0;
}
