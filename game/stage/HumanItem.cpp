#include "game/stage/HumanItem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/TimedCallContext.h"
#include "engine/core/Resources.h"
#include "engine/ui/Drawable.h"
#include "engine/ui/SkeletonPlayer.h"
#include "engine/ui/UIRect.h"
#include "game/services/AssetController.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"

namespace game {
namespace {
constexpr int kLookCount = 4;  // skins look_1 .. look_4 of the performer skeletons

// The still for this theme and look when the content has one
// ("sprites/performer/idle_drums.svg" -> "sprites/performer/pop/idle_drums_2.svg"), else the beat's own.
std::string LookStill(const std::string& sprite, const std::string& theme, int look) {
    if (sprite.empty() || theme.empty() || look < 1) return sprite;
    const size_t slash = sprite.rfind('/') == std::string::npos ? 0 : sprite.rfind('/') + 1;
    const size_t dot = sprite.rfind('.');
    if (dot == std::string::npos || dot < slash) return sprite;
    const std::string candidate = sprite.substr(0, slash) + theme + "/" + sprite.substr(slash, dot - slash) + "_" +
                                  std::to_string(look) + sprite.substr(dot);
    return engine::Resources::Exists(candidate) ? candidate : sprite;
}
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
    CancelInvoke(BeatController::kHeardLook);  // a new theme: nothing of the last one is still to show
    isPlaySingle = false;
    Show(settingBar, false);
}

int HumanItem::LookOf(const ThemeBeat& theme, size_t beatIndex) {
    if (beatIndex >= theme.Beats.size()) return 0;
    const auto& figure = theme.Beats[beatIndex].animActive;
    if (!figure) return 0;
    int before = 0;
    for (size_t i = 0; i < beatIndex; ++i)
        if (const auto& other = theme.Beats[i].animActive; other && !theme.Beats[i].LeftOut &&
                                                           (other == figure || other->Source == figure->Source))
            ++before;
    return before % kLookCount + 1;
}

void HumanItem::SetUpOnActive(const std::string& imgHumanIdle, const std::string& imgHumanInActive,
                              std::shared_ptr<const engine::SkeletonData> animActive, const std::string& nameAnim) {
    // The beat's own performer: the theme's clothes and the look of its place among the theme's
    // beats of the same figure, so two drummers on one stage never look alike.
    look = 0;
    if (beat && conductor) {
        const int theme = conductor->CurrentThemeIndex();
        if (theme >= 0 && size_t(theme) < conductor->listThemeBeats.size())
            look = LookOf(conductor->listThemeBeats[size_t(theme)], size_t(beat->ID() - conductor->CurrentBeatID()));
    }
    Show(settingBar, true);
    ShowSprite(statusIdle, LookStill(imgHumanIdle, Skin, look));
    ShowSprite(statusInActive, LookStill(imgHumanInActive, Skin, look));
    if (statusActiveAnim && statusActiveAnim->GetComponent<engine::SkeletonGraphic>() && spineAnim) {
        const std::string lookSkin = "look_" + std::to_string(look);
        const bool hasLook = look > 0 && animActive && animActive->FindSkin(lookSkin);
        spineAnim->SetSkeletonDataAsset(std::move(animActive));
        if (!Skin.empty()) spineAnim->ChangeSkin(Skin);
        std::vector<std::string> layers;
        if (hasLook) layers.push_back(lookSkin);
        if (auto* assets = AssetController::Instance())
            for (const std::string& worn : assets->EquippedOutfit()) layers.push_back(worn);
        spineAnim->SetSkinLayers(layers);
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

void HumanItem::WhenHeard(std::function<void(HumanItem&)> look) {
    engine::Ref<HumanItem> me = this;
    engine::Ref<BeatItem> held = beat;
    const bool holds = bool(beat);
    BeatController::ShowWhenHeard(*this, [me, held, holds, look = std::move(look)] {
        // `held` reads empty once its tile is gone: then `holds` tells it from a performer that held none.
        if (me && me->beat.Get() == held.Get() && bool(me->beat) == holds) look(*me);
    });
}

void HumanItem::ShowStatusWhenHeard(HumanStatus s) {
    WhenHeard([s](HumanItem& h) {
        if (h.beat && (s == HumanStatus::Active || s == HumanStatus::InActive) &&
            h.beat->IsMuted() != (s == HumanStatus::InActive))
            return;
        h.ChangeHumanStatus(s);
    });
}

double HumanItem::DancePass(double drawnSeconds, double tempo, double cycleSeconds) {
    if (!(drawnSeconds > 0)) return 0;
    double pass = tempo > 0 ? drawnSeconds * kDanceTempo / tempo : drawnSeconds;
    if (cycleSeconds > 0) pass = cycleSeconds / std::max(1.0, std::round(cycleSeconds / pass));
    return pass;
}

bool HumanItem::Dance(const std::string& name, double start) {
    if (!spineAnim) return false;
    const auto* graphic = statusActiveAnim ? statusActiveAnim->GetComponent<engine::SkeletonGraphic>() : nullptr;
    const auto& data = graphic ? graphic->DataAsset() : nullptr;
    const engine::Animation* anim = data ? data->FindAnimation(name) : nullptr;
    // A skeleton without this animation keeps what it plays; say so once, not every tick.
    if (data && !anim) {
        if (missingAnim != name)
            engine::Log::Warning(data->Source + ": performer " + GetObject().Name() + " has no animation " + name);
        missingAnim = name;
        return false;
    }
    double tempo = 0, cycle = 0;
    if (conductor) {
        const int theme = conductor->CurrentThemeIndex();
        if (theme >= 0 && size_t(theme) < conductor->listThemeBeats.size()) tempo = conductor->listThemeBeats[size_t(theme)].Tempo;
        if (conductor->PeriodFrames() < BeatController::kNoPeriodFrames)
            cycle = double(conductor->PeriodFrames()) / engine::AudioClip::kRate;
    }
    const double pass = anim ? DancePass(anim->Duration, tempo, cycle) : 0;
    if (pass > 0) spineAnim->PlayInTime(name, start, pass);
    else spineAnim->PlayAnim(name, true, true, 0, {});
    return true;
}

void HumanItem::PlayAnim(int verseIndex) {
    // Run where the tick is heard: its timed call is due at that moment, however late its frame.
    const engine::TimedCallContext* call = engine::CurrentTimedCall();
    const double start = call ? call->dueTime : GetEngine().GetClock().Time();
    std::string name = "Sound_" + std::to_string(verseIndex + 1);
    if (const auto* graphic = statusActiveAnim ? statusActiveAnim->GetComponent<engine::SkeletonGraphic>() : nullptr)
        if (const auto& data = graphic->DataAsset(); specialMove && data && data->FindAnimation(kSpecialMove)) name = kSpecialMove;
    if (Dance(name, start)) danceStart = start;
}

bool HumanItem::PlayMove(const std::string& anim) { return Dance(anim, danceStart); }

void HumanItem::ShowWaiting() {
    waitShown = -1;
    if (status == HumanStatus::Idle && beat && conductor && conductor->IsPlaying()) {
        // On the heard clock: full when the tick that starts the loop is heard.
        const engine::Clock& clock = GetEngine().GetClock();
        const double delay = BeatController::HeardDelay();
        double left = 0, span = 0, first = 0;
        int verse = 0;
        if (conductor->HeardVerse() >= 0) {
            span = double(conductor->PeriodFrames()) / engine::AudioClip::kRate;
            left = conductor->HeardTickTime() + span + delay - clock.Time();
        } else if (conductor->ClockAt(first, verse)) {
            // The first tick, due kFirstTickDelay after the clock started (on the unscaled clock).
            span = BeatController::kFirstTickDelay;
            left = first + delay - clock.UnscaledTime();
        }
        if (span > 0) waitShown = float(std::clamp(1 - left / span, 0.0, 1.0));
    }
    if (waitRing) waitRing->SetActive(waitShown >= 0);
    if (waitFill && waitShown >= 0) waitFill->FillAmount = waitShown;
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
        me->GetEngine().Tweens().MoveLocalY(me->GetObject(), me->restY, kSlideSeconds).OnComplete([me] {
            if (me) me->sliding = false;
        });
    });
    // The beat leaves at the bottom of the slide on the clock, not in the tween that draws it, so
    // its loop stops on the same sample whatever the frames were (a replayed mix depends on it);
    // a hair early, so it is the frame the slide ends in even when the frames' sum rounds up.
    CancelInvoke(kSlideCall);
    Invoke(kSlideCall, [me] {
        if (me) me->Stop();
    }, kSlideSeconds - 1e-6);

    if (conductor) conductor->DeactivateHuman(*this);
    if (isPlaySingle && conductor) conductor->PlaySingleBeat(*this, false);
}

void HumanItem::Stop() {
    if (conductor) conductor->Release(*this);
    // The empty slot shows when the loop's stop is heard (the end of a slide runs on the clock).
    ShowStatusWhenHeard(HumanStatus::Base);
    if (avatar) avatar->RaycastTarget = true;
    SetToggle(toggleAudio, false);
    SetToggle(toggleHeadphone, false);
}

bool HumanItem::IsSoloed() const { return conductor && conductor->Soloist() == this; }

void HumanItem::OnPointerClick(const engine::PointerEventData&) {
    if (conductor) conductor->TakeOff(*this);
    else BeatOff();
}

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
    f.Value("look", look);
    f.Ref("waitRing", waitRing);
    f.Ref("waitFill", waitFill);
    f.Value("waitShown", waitShown);
    f.Value("danceStart", danceStart);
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
