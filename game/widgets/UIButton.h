// The game's pressable button. UIBaseInteractive holds the pointer logic: a
// press that moves 100 px or more on either axis is a drag, not a tap; drags
// are handed on to a scroll view (lists of buttons scroll when the finger
// starts on a button); past 400 px the press look is released while the
// finger is still down. UIButton adds the look: pressed picture, sunk 5 units,
// shrunk to 98 %, on unscaled time, the click sound and, for a tap, a light
// haptic pulse. BaseTween is a small
// base for tween components.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/ScrollView.h"

namespace game {

class UIBaseInteractive : public engine::Component,
                          public engine::PointerDownHandler,
                          public engine::PointerUpHandler,
                          public engine::PointerClickHandler,
                          public engine::BeginDragHandler,
                          public engine::DragHandler,
                          public engine::EndDragHandler {
public:
    bool isDragged = false;
    bool currentDragFinished = false;
    float dragX = 0, dragY = 0;
    engine::Ref<engine::ScrollView> draggableRoot;
    std::function<void(const engine::PointerEventData&)> rootOnBeginDrag, rootOnEndDrag;
    bool IsOneTimeInteractable = false;
    engine::Event<> onPress;
    engine::Event<> onFingerDown;
    engine::Event<> onFingerUp;
    bool isTapped = false;
    float maxPressThresholdX = 100, maxPressThresholdY = 100;
    float maxDragThresholdX = 400, maxDragThresholdY = 400;

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
    void OnPointerClick(const engine::PointerEventData& e) override;
    void OnBeginDrag(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) override;
    void OnEndDrag(const engine::PointerEventData& e) override;

    void ListFields(engine::FieldVisitor& f) override;

protected:
    UIBaseInteractive() = default;
    // A copy keeps the settings but not the listeners: those point at the original's objects.
    UIBaseInteractive(const UIBaseInteractive& o)
        : Component(o), draggableRoot(o.draggableRoot), IsOneTimeInteractable(o.IsOneTimeInteractable),
          maxPressThresholdX(o.maxPressThresholdX), maxPressThresholdY(o.maxPressThresholdY),
          maxDragThresholdX(o.maxDragThresholdX), maxDragThresholdY(o.maxDragThresholdY) {}
};

class UIButton : public UIBaseInteractive {
    QUIV_COMPONENT(UIButton)
public:
    UIButton() = default;
    UIButton(const UIButton& o);

    engine::Ref<engine::Image> avatar;  // defaults to the image on the button's own object
    std::string spritePressed;          // defaults to the normal picture
    bool soundOn = true;
    std::shared_ptr<const engine::AudioClip> sfxPress;  // none: the sound service's shared click
    std::string spriteNormal;
    float pressedY = 0;
    engine::Vec3 startScale = engine::Vec3::One();
    engine::Color StartColor;
    bool IsInteracted = false;
    int tweenColorID = -1;

    engine::Color pressedColor() const { return {StartColor.r / 2, StartColor.g / 2, StartColor.b / 2, StartColor.a}; }
    void OnFingerDown();
    void OnFingerUp();
    // A tap is also felt: a light haptic pulse when vibration is on.
    void OnPointerClick(const engine::PointerEventData& e) override;

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;

private:
    void CancelLookTweens();
};

class BaseTween : public engine::Component {
public:
    engine::Vec3 target;
    float speed = 0;
    int tweenId = 0;
    virtual void Play(bool loop) { (void)loop; }
    virtual void Stop() {}
};

}  // namespace game
