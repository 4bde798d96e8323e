/*
 * Keeps the settings dialog in step with the stored settings. OnCreated ties the toggles to
 * handlers that write a static flag in GlobalController and the matching preference; Show copies
 * the flags back into the toggles. Opening and closing change the alpha and input of the group and
 * leave the object active. The language takes its own path, through Language::Store and then a
 * redraw of the label.
 */
#include "game/ui/UISettings.h"

#include <algorithm>

#include "engine/core/Catalogue.h"
#include "engine/core/PrefStore.h"
#include "game/services/GlobalController.h"
#include "game/services/Language.h"
#include "game/services/SoundController.h"
#include "game/stage/StageController.h"

namespace game {

void UISettings::OnCreated() {
    // The listeners belong to the toggles, which may outlive this component, so they hold a Ref
    // and test it.
    engine::Ref<UISettings> self = this;
    if (tgSound) tgSound->OnValueChanged.Add([self](bool on) { if (self) self->OnToggleSound(on); });
    if (tgBgm) tgBgm->OnValueChanged.Add([self](bool on) { if (self) self->OnToggleBgm(on); });
    if (tgHaptic) tgHaptic->OnValueChanged.Add([self](bool on) { if (self) self->OnToggleHaptic(on); });
}

void UISettings::Show() {
    // Without a StageController there is no level to have ended, and the dialog opens.
    if (const auto* flow = StageController::Instance(); flow && flow->IsOver()) return;
    if (canvas) {
        canvas->Alpha = 1;
        canvas->SetTakesInput(true);
    }
    // Set without notifying, because the change handlers would otherwise store the same values
    // again and call Mute or Unmute just for opening the dialog.
    if (tgSound) tgSound->SetIsOnWithoutNotify(GlobalController::IsSoundOn);
    if (tgBgm) tgBgm->SetIsOnWithoutNotify(GlobalController::IsBgmOn);
    if (tgHaptic) tgHaptic->SetIsOnWithoutNotify(GlobalController::IsHapticOn);
    ShowLanguage();
    if (auto* global = GlobalController::Instance()) {
        global->ShowInterstitial();
        global->ShowMREC(false);
    }
}

void UISettings::Hide() {
    if (canvas) {
        canvas->Alpha = 0;
        canvas->SetTakesInput(false);
    }
    if (auto* global = GlobalController::Instance()) {
        global->ShowBanner();
        global->HideMREC();
    }
}

void UISettings::OnToggleSound(bool isOn) {
    GlobalController::IsSoundOn = isOn;
    engine::Prefs().SetInt("IsSoundOn", isOn ? 1 : 0);
}

void UISettings::OnToggleBgm(bool isOn) {
    engine::Prefs().SetInt("IsBgmOn", isOn ? 1 : 0);
    GlobalController::IsBgmOn = isOn;
    // Music needs this extra step to change at once; the sound and vibration handlers set only
    // their flag and preference.
    if (auto* sound = SoundController::Instance()) {
        if (isOn) sound->Unmute();
        else sound->Mute();
    }
}

void UISettings::OnToggleHaptic(bool isOn) {
    engine::Prefs().SetInt("IsHapticOn", isOn ? 1 : 0);
    GlobalController::IsHapticOn = isOn;
}

void UISettings::ShowLanguage() {
    if (!txtLanguage) return;
    const std::string name = engine::LanguageName(engine::Texts().Language());
    // An empty stored choice means that the system decides, and the name shown is then the
    // language this led to.
    if (Language::Stored().empty()) txtLanguage->SetTr("System (%s)", {name}, "<b>%s</b>");
    else txtLanguage->Text = "<b>" + name + "</b>";  // a language's own name, the same in every language
}

void UISettings::OnNextLanguage() {
    const auto choices = Language::Choices();
    const auto at = std::find(choices.begin(), choices.end(), Language::Stored());
    // Goes round: at the last of 3 choices, (2 + 1) % 3 = 0. A stored value that is not among the
    // choices starts again at the first. The list must hold at least one choice.
    const size_t next = at == choices.end() ? 0 : size_t(at - choices.begin() + 1) % choices.size();
    Language::Store(choices[next]);
    // Comes after the store because the label is built from the stored choice.
    ShowLanguage();
}

void UISettings::ListFields(engine::FieldVisitor& f) {
    f.Ref("tgSound", tgSound);
    f.Ref("tgBgm", tgBgm);
    f.Ref("tgHaptic", tgHaptic);
    f.Ref("canvas", canvas);
    f.Ref("txtLanguage", txtLanguage);
    f.Value("language", engine::Texts().Language());
    f.Value("languageChoice", Language::Stored());
    f.Value("alpha", canvas ? canvas->Alpha : 0.0f);
    f.Value("sound", tgSound && tgSound->IsOn());
    f.Value("music", tgBgm && tgBgm->IsOn());
    f.Value("vibration", tgHaptic && tgHaptic->IsOn());
}

}  // namespace game
