// Group: alpha and input switches for a whole UI subtree.
//  - Alpha multiplies the alpha of everything drawn below it (nested groups multiply).
//  - BlocksRaycasts off: nothing in the subtree is hit by the pointer; touches
//    go through to what lies beneath.
//  - Interactable off: the subtree is still hit (it covers what lies beneath)
//    but no handler in it, on the group's object or below, gets pointer events;
//    handlers above the group still do (a scroll view around a disabled card scrolls).
// "Takes input" in the game's words is both switches on.
//
//   auto& panel = obj.AddComponent<engine::Group>();
//   panel.SetTakesInput(false);
//   engine::Tweens().Alpha(obj, 1, 0.3);
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Tween.h"

namespace engine {

class Group : public Component, public AlphaTarget {
    QUIV_COMPONENT(Group)
public:
    float Alpha = 1;
    bool Interactable = true;
    bool BlocksRaycasts = true;

    bool TakesInput() const { return Interactable && BlocksRaycasts; }
    void SetTakesInput(bool on) { Interactable = BlocksRaycasts = on; }

    float GetAlpha() const override { return Alpha; }
    void SetAlpha(float alpha) override { Alpha = alpha; }
    void ListFields(FieldVisitor& f) override {
        f.Value("Alpha", Alpha);
        f.Value("Interactable", Interactable);
        f.Value("BlocksRaycasts", BlocksRaycasts);
    }
};

}  // namespace engine
