/*
 * Turns pointer events into taps, drags and a pressed look. The base class measures how far the
 * finger is from its press point and raises events; UIButton listens to the finger-down and
 * finger-up ones to swap the picture and tween it. The resting height and scale are stored at
 * finger down and used again at finger up, so the two handlers depend on each other.
 */
#include "game/widgets/UIButton.h"

#include <cmath>

#include "game/services/HapticController.h"
#include "game/services/SoundController.h"

namespace game {

void UIBaseInteractive::OnPointerDown(const engine::PointerEventData&) {
    isDragged = false;
    currentDragFinished = false;
    onFingerDown.Invoke();
}

void UIBaseInteractive::OnDrag(const engine::PointerEventData& e) {
    dragX = std::fabs(e.Position.x - e.PressPosition.x);
    dragY = std::fabs(e.Position.y - e.PressPosition.y);
    // Recomputed on every move: coming back near the press point makes it a tap again.
    isDragged = dragX >= maxPressThresholdX || dragY >= maxPressThresholdY;
    // Releases the look once per press: with the default 400, a move of 410 raises onFingerUp
    // here, and OnPointerUp raises it again later, so listeners must cope with two calls. A move
    // of exactly 400 does not release.
    if (!currentDragFinished && (dragX > maxDragThresholdX || dragY > maxDragThresholdY)) {
        currentDragFinished = true;
        onFingerUp.Invoke();
    }
    if (auto* root = draggableRoot.Get()) root->OnDrag(e);
}

void UIBaseInteractive::OnBeginDrag(const engine::PointerEventData& e) {
    if (auto* root = draggableRoot.Get()) root->OnBeginDrag(e);
    if (rootOnBeginDrag) rootOnBeginDrag(e);
}

void UIBaseInteractive::OnEndDrag(const engine::PointerEventData& e) {
    if (auto* root = draggableRoot.Get()) root->OnEndDrag(e);
    if (rootOnEndDrag) rootOnEndDrag(e);
}

void UIBaseInteractive::OnPointerUp(const engine::PointerEventData&) { onFingerUp.Invoke(); }

void UIBaseInteractive::OnPointerClick(const engine::PointerEventData&) {
    if (!isTapped && !isDragged) onPress.Invoke();
    if (IsOneTimeInteractable) isTapped = true;
}

void UIBaseInteractive::ListFields(engine::FieldVisitor& f) {
    f.Value("isDragged", isDragged);
    f.Value("currentDragFinished", currentDragFinished);
    f.Value("dragX", dragX);
    f.Value("dragY", dragY);
    f.Ref("draggableRoot", draggableRoot);
    f.Value("IsOneTimeInteractable", IsOneTimeInteractable);
    f.Value("isTapped", isTapped);
    f.Value("maxPressThresholdX", maxPressThresholdX);
    f.Value("maxPressThresholdY", maxPressThresholdY);
    f.Value("maxDragThresholdX", maxDragThresholdX);
    f.Value("maxDragThresholdY", maxDragThresholdY);
}

// The normal picture, colour and resting values are not copied; OnCreated reads them from the
// image and adds the copy's own listeners.
UIButton::UIButton(const UIButton& o)
    : UIBaseInteractive(o), avatar(o.avatar), spritePressed(o.spritePressed), soundOn(o.soundOn), sfxPress(o.sfxPress) {}

void UIButton::OnCreated() {
    if (!avatar) avatar = GetObject().GetComponent<engine::Image>();
    if (engine::Image* image = avatar.Get()) {
        spriteNormal = image->Sprite;
        StartColor = image->Color;
        if (spritePressed.empty()) spritePressed = spriteNormal;
        // Starting values, so that a release with no press before it still has a place to return
        // to.
        pressedY = image->GetObject().LocalPosition().y;
        startScale = image->GetObject().LocalScale();
    }
    onFingerDown.AddListener([this] { OnFingerDown(); });
    onFingerUp.AddListener([this] { OnFingerUp(); });
}

// Ends the picture's tweens at their final values instead of halfway. OnFingerDown relies on this,
// as it reads the resting place straight afterwards.
void UIButton::CancelLookTweens() {
    auto& tweens = GetEngine().Tweens();
    tweens.Cancel(tweenColorID, true);
    if (engine::Image* image = avatar.Get()) tweens.Cancel(image->GetObject(), true);
}

void UIButton::OnFingerDown() {
    engine::Image* image = avatar.Get();
    if (!image) return;
    image->Sprite = spritePressed;
    // A release still in flight snaps to rest first, so the press starts from the resting place.
    CancelLookTweens();
    engine::Object& pic = image->GetObject();
    // Read anew at each press, so a picture moved since creation returns to its present place:
    // from 200 it sinks to 195 and goes back to 200. Read before the cancel, a half-finished
    // release would count as rest and quick taps would make the button creep downwards.
    pressedY = pic.LocalPosition().y;
    startScale = pic.LocalScale();
    auto& tweens = GetEngine().Tweens();
    tweens.MoveLocalY(pic, pressedY - 5, 0.1).Unscaled();
    tweens.Scale(pic, startScale * 0.98f, 0.1).Unscaled();
    if (!soundOn) return;
    if (auto* sound = SoundController::Instance()) {
        const auto& clip = sfxPress ? sfxPress : sound->SfxButton;
        if (clip) sound->PlaySingle(clip, 1, false, 1);
    }
}

void UIButton::OnPointerClick(const engine::PointerEventData& e) {
    // Tested before the base call, which may set isTapped; the other way round, a one-time button
    // would never pulse.
    if (!isTapped && !isDragged) HapticController::TriggerHaptic(HapticType::Light);
    UIBaseInteractive::OnPointerClick(e);
}

void UIButton::OnFingerUp() {
    engine::Image* image = avatar.Get();
    if (!image) return;
    image->Sprite = spriteNormal;
    CancelLookTweens();
    engine::Object& pic = image->GetObject();
    engine::Ref<engine::Object> ref = &pic;
    auto& tweens = GetEngine().Tweens();
    const float restY = pressedY;
    const engine::Vec3 restScale = startScale;
    // The callback holds a Ref and copies of the resting values, not the button itself, so it can
    // run after either object is gone. It sets the exact rest, keeping x as it stands and putting
    // z at 0.
    tweens.MoveLocalY(pic, restY, 0.1).Unscaled().OnComplete([ref, restY, restScale] {
        if (!ref) return;
        ref->SetLocalPosition({ref->LocalPosition().x, restY, 0});
        ref->SetLocalScale(restScale);
    });
    tweens.Scale(pic, restScale, 0.1).Unscaled();
}

void UIButton::ListFields(engine::FieldVisitor& f) {
    UIBaseInteractive::ListFields(f);
    f.Ref("avatar", avatar);
    f.Value("spritePressed", spritePressed);
    f.Value("spriteNormal", spriteNormal);
    f.Value("soundOn", soundOn);
    f.Value("pressedY", pressedY);
    f.Value("IsInteracted", IsInteracted);
    f.Value("tweenColorID", tweenColorID);
}

}  // namespace game
