#include "game/stage/HumanItem.h"

#include "engine/core/Log.h"
#include "engine/ui/Drawable.h"
#include "engine/ui/SkeletonPlayer.h"
#include "engine/ui/UIRect.h"
#include "game/services/AssetController.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"

namespace game {
namespace {
// The image takes the sprite's own size when it is known; otherwise the layout's size stays.
void ShowSprite(const engine::Ref<engine::Object>& look, const std::string& sprite) {
    auto* image = look ? look->GetComponent<engine::Image>() : nullptr;
    if (!image) return;
    image->Sprite = sprite;
    if (sprite.empty()) return;
    if (const auto size = engine::SpriteNativeSize(sprite)) engine::EnsureRect(image->GetObject()).SetSize(*size);
}
}  // namespace

void HumanItem::Show(const engine::Ref<engine::Object>& look, bool shown) {
    if (look) look->SetActive(shown);
}

void HumanItem::SetToggle(const engine::Ref<engine::Toggle>& toggle, bool on) {
    if (toggle) toggle->SetIsOnWithoutNotify(on);
}

void HumanItem::SetUp() {
    isPlaySingle = false;
    Show(settingBar, false);
}

void HumanItem::SetUpOnActive(const std::string& imgHumanIdle, const std::string& imgHumanInActive,
                              std::shared_ptr<const engine::SkeletonData> animActive, const std::string& nameAnim) {
    Show(settingBar, true);
    ShowSprite(statusIdle, imgHumanIdle);
    ShowSprite(statusInActive, imgHumanInActive);
    if (statusActiveAnim && statusActiveAnim->GetComponent<engine::SkeletonGraphic>() && spineAnim) {
        spineAnim->SetSkeletonDataAsset(std::move(animActive));
        if (!Skin.empty()) spineAnim->ChangeSkin(Skin);
        if (auto* assets = AssetController::Instance()) spineAnim->SetSkinLayers(assets->EquippedOutfit());
        spineAnim->SetAnimationName(nameAnim);
    }
    missingAnim.clear();
    SetToggle(toggleAudio, true);
    SetToggle(toggleHeadphone, false);
}

void HumanItem::ChangeHumanStatus(HumanStatus s) {
    status = s;
    const bool active = s == HumanStatus::Active;
    if (!active) {
        Show(statusBase, s == HumanStatus::Base);
        Show(statusEnter, s == HumanStatus::Enter);
        Show(statusIdle, s == HumanStatus::Idle);
        Show(statusInActive, s == HumanStatus::InActive);
    } else {
        Show(statusBase, false);
        Show(statusEnter, false);
        Show(statusIdle, false);
        Show(statusInActive, false);
        Show(statusActiveAnim, true);
    }
    // Outside Active the animation stays on but is made invisible.
    if (spineAnim) spineAnim->SetColorAlpha(active ? 1.0f : 0.0f);
    if (s == HumanStatus::Active) SetToggle(toggleAudio, true);
    if (s == HumanStatus::InActive) SetToggle(toggleAudio, false);
}

void HumanItem::PlayAnim(int verseIndex) {
    if (!spineAnim) return;
    const std::string name = "Sound_" + std::to_string(verseIndex + 1);
    // A skeleton without this verse's animation keeps what it plays; say so once, not every tick.
    if (const auto* graphic = statusActiveAnim ? statusActiveAnim->GetComponent<engine::SkeletonGraphic>() : nullptr)
        if (const auto& data = graphic->DataAsset(); data && !data->FindAnimation(name)) {
            if (missingAnim != name)
                engine::Log::Warning(data->Source + ": performer " + GetObject().Name() + " has no animation " + name);
            missingAnim = name;
            return;
        }
    spineAnim->PlayAnim(name, false, true, 0, {});
}

void HumanItem::StopAnim() {
    if (spineAnim) spineAnim->StopAllAnimations(false);
}

void HumanItem::ToggleAudio() {
    if (beat) beat->ToggleAudio();
}

void HumanItem::PlaySingle() {
    if (!beat) return;
    isPlaySingle = !isPlaySingle;
    if (conductor) conductor->PlaySingleBeat(*this, isPlaySingle);
    SetToggle(toggleHeadphone, !isPlaySingle);
}

void HumanItem::BeatOff() {
    if (!beat) return;
    engine::Engine& e = GetEngine();
    engine::Object& self = GetObject();
    e.Tweens().Cancel(self);
    Show(settingBar, false);
    if (avatar) avatar->RaycastTarget = false;
    SetToggle(toggleAudio, true);
    SetToggle(toggleHeadphone, false);

    // A beat-off that cuts into a running slide (the reset control during a tap's slide, a drop
    // and tap during the way up) slides from the same rest height, so the performer never sinks.
    if (!sliding) restY = self.LocalPosition().y;
    sliding = true;
    engine::Ref<HumanItem> me = this;
    e.Tweens().MoveLocalY(self, restY - kSlideDistance, kSlideSeconds).OnComplete([me] {
        if (!me) return;
        me->Stop();
        me->GetEngine().Tweens().MoveLocalY(me->GetObject(), me->restY, kSlideSeconds).OnComplete([me] {
            if (me) me->sliding = false;
        });
    });

    if (conductor) conductor->DeactivateHuman(*this);
    if (isPlaySingle && conductor) conductor->PlaySingleBeat(*this, false);
}

void HumanItem::Stop() {
    if (conductor) conductor->Release(*this);
    ChangeHumanStatus(HumanStatus::Base);
    if (avatar) avatar->RaycastTarget = true;
    SetToggle(toggleAudio, false);
    SetToggle(toggleHeadphone, false);
}

bool HumanItem::IsSoloed() const { return conductor && conductor->Soloist() == this; }

void HumanItem::OnPointerClick(const engine::PointerEventData&) { BeatOff(); }

void HumanItem::OnPointerEnter(const engine::PointerEventData&) {
    if (conductor && conductor->IsDragBeatItem() && !beat) ChangeHumanStatus(HumanStatus::Enter);
}

void HumanItem::OnPointerLeave(const engine::PointerEventData&) {
    if (conductor && conductor->IsDragBeatItem() && !beat) ChangeHumanStatus(HumanStatus::Base);
}

void HumanItem::ListFields(engine::FieldVisitor& f) {
    f.Ref("avatar", avatar);
    f.Ref("settingBar", settingBar);
    f.Ref("statusBase", statusBase);
    f.Ref("statusEnter", statusEnter);
    f.Ref("statusIdle", statusIdle);
    f.Ref("statusInActive", statusInActive);
    f.Ref("statusActiveAnim", statusActiveAnim);
    f.Ref("spineAnim", spineAnim);
    f.Value("Skin", Skin);
    f.Ref("conductor", conductor);
    f.Enum("status", Name(status));
    f.Ref("beat", beat);
    f.Value("isPlaySingle", isPlaySingle);
    f.Value("soloed", IsSoloed());
    // Inspect has always shown the two toggles by their state; the references follow.
    f.Value("toggleAudio", toggleAudio ? toggleAudio->IsOn() : false);
    f.Value("toggleHeadphone", toggleHeadphone ? toggleHeadphone->IsOn() : false);
    f.Ref("toggleAudioRef", toggleAudio);
    f.Ref("toggleHeadphoneRef", toggleHeadphone);
}

}  // namespace game
