#include "game/stage/BeatController.h"

#include <algorithm>

#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/HumanItem.h"
#include "game/ui/UIButton.h"

namespace game {

void BeatController::SetUp(int themeIndex) {
    duration = kNoDuration;
    currentVerseIndex = 0;
    currentBeatID = 0;
    listBeatActive.clear();
    listHumanActive.clear();

    // An index the layout has no theme for is a caller's slip: keep the stage as it is.
    if (themeIndex < 0 || size_t(themeIndex) >= listThemeBeats.size()) {
        engine::Log::Error("BeatController: no theme " + std::to_string(themeIndex) + " in the catalogue (" +
                           std::to_string(listThemeBeats.size()) + " themes)");
        return;
    }

    for (size_t i = 0; i < themes.size(); ++i)
        if (themes[i]) themes[i]->SetActive(int(i) == themeIndex);

    currentThemeIndex = themeIndex;
    const ThemeBeat& theme = listThemeBeats[size_t(themeIndex)];

    for (int t = 0; t < themeIndex; ++t) currentBeatID += int(listThemeBeats[size_t(t)].Beats.size());

    // First run (or every locked beat unlocked): the video beats start locked again.
    if (auto* data = DataController::Instance(); data && data->Data.BeatsLock.empty()) {
        int id = 0;
        for (const ThemeBeat& each : listThemeBeats)
            for (const BeatItemData& beat : each.Beats) {
                if (beat.IsVideo) data->Data.BeatsLock.push_back(id);
                ++id;
            }
    }

    engine::Engine& e = GetEngine();
    for (size_t i = 0; i < theme.Beats.size(); ++i) {
        const BeatItemData& beat = theme.Beats[i];
        if (i % kBeatsPerRow == 0) {
            ++rowIndex;
            if (!rowPref || !beatGrid) {
                engine::Log::Error("BeatController: the layout gives no row template or beat grid");
                return;
            }
            engine::Object& made = e.Copy(*rowPref, beatGrid.Get());
            made.SetName("Row_" + std::to_string(rowIndex));
            made.SetActive(true);
            row = &made;
        }
        if (!beatItemPrefab || !row) {
            engine::Log::Error("BeatController: the layout gives no beat tile template");
            return;
        }
        engine::Object& tileObject = e.Copy(*beatItemPrefab, row.Get());
        tileObject.SetActive(true);
        BeatItem* tile = tileObject.GetComponent<BeatItem>();

        const float first = beat.Verses.empty() || !beat.Verses[0] ? kNoDuration : float(beat.Verses[0]->Seconds());
        if (first < duration) duration = first;
        if (int(beat.Verses.size()) > maxVerseCount) maxVerseCount = int(beat.Verses.size());

        if (!tile) {
            engine::Log::Error("BeatController: the beat tile template carries no BeatItem");
            continue;
        }
        tile->SetUp(int(i) + currentBeatID, beat.Verses, beat.IconOff, beat.IconOn, beat.imgHumanIdle,
                    beat.imgHumanInActive, beat.animActive, beat.IsVideo);
    }

    if (size_t(currentThemeIndex) < listThemeHumans.size())
        for (const auto& h : listThemeHumans[size_t(currentThemeIndex)].Humans)
            if (h) h->SetUp();

    if (themeBackground) themeBackground->Sprite = theme.Background;
    for (const auto& loud : loudsImage)
        if (loud) loud->Sprite = theme.LoudImage;

    if (auto* global = GlobalController::Instance()) global->ShowAdsDelay();
}

void BeatController::AddBeatActive(BeatItem& b) {
    listBeatActive.emplace_back(&b);
    if (listBeatActive.size() == 1) {
        currentVerseIndex = 0;
        CancelInvoke(kClock);
        StartPlaying();
    }
}

void BeatController::StartPlaying() {
    ShowResetLook(true);
    PlayLoudSpeaker("Active");
    InvokeRepeating(kClock, [this] { PlayAll(); }, kFirstTickDelay, duration);
}

void BeatController::RemoveBeatActive(BeatItem& b) {
    const auto it = std::find(listBeatActive.begin(), listBeatActive.end(), &b);
    if (it == listBeatActive.end()) return;
    listBeatActive.erase(it);
    if (!listBeatActive.empty()) return;
    if (progressBar) progressBar->StopAndReset();
    ShowResetLook(false);
    PlayLoudSpeaker("Idle");
    CancelInvoke(kClock);
}

void BeatController::ActivateHuman(HumanItem& h) { listHumanActive.emplace_back(&h); }

void BeatController::DeactivateHuman(HumanItem& h) {
    const auto it = std::find(listHumanActive.begin(), listHumanActive.end(), &h);
    if (it != listHumanActive.end()) listHumanActive.erase(it);
}

bool BeatController::IsHumanActive(const HumanItem& h) const {
    return std::any_of(listHumanActive.begin(), listHumanActive.end(),
                       [&](const engine::Ref<HumanItem>& r) { return r.Get() == &h; });
}

void BeatController::PlayAll() {
    const int v = currentVerseIndex;
    if (progressBar) {
        progressBar->SetProgress(1.0f - float(v), duration, {});
        progressBar->SetFillDirection(v);
    }
    // A tile may leave the list while it plays (its performer's look changes), so walk a copy.
    const auto tiles = listBeatActive;
    for (const auto& tile : tiles)
        if (tile) tile->Play(v);
    currentVerseIndex = v + 1 < maxVerseCount ? v + 1 : 0;
}

void BeatController::PlaySingleBeat(HumanItem& h, bool isPlaySingle) {
    const auto humans = listHumanActive;
    for (const auto& p : humans) {
        if (!p) continue;
        const bool isH = p.Get() == &h;
        if (!isPlaySingle && isH) continue;
        const bool heard = !isPlaySingle || isH;
        p->ChangeHumanStatus(heard ? HumanStatus::Active : HumanStatus::InActive);
        if (p->beat) p->beat->SetMuteAudio(!heard);
    }
}

void BeatController::BeatsOff() {
    PlayLoudSpeaker("Idle");
    if (size_t(currentThemeIndex) >= listThemeHumans.size()) return;
    const auto humans = listThemeHumans[size_t(currentThemeIndex)].Humans;
    for (const auto& h : humans)
        if (h) h->BeatOff();
}

void BeatController::StopAll() {
    CancelInvoke(kClock);
    PlayLoudSpeaker("Idle");
    if (progressBar) progressBar->StopAndReset();
    for (const auto& tile : std::vector(listBeatActive))
        if (tile) tile->Stop();
    // Destruction lands at the end of the frame; the tiles still answer the performers' Stop below.
    if (beatGrid)
        for (engine::Object* child : std::vector(beatGrid->Children())) GetEngine().Destroy(*child);
    for (const auto& h : std::vector(listHumanActive))
        if (h) h->Stop();
    for (const auto& decor : themes)
        if (decor) decor->SetActive(false);
}

void BeatController::ShowResetLook(bool playing) {
    if (!btnReset) return;
    const std::string& look = btnResetSprites[playing ? 0 : 1];
    btnReset->Sprite = look;
    btnReset->RaycastTarget = playing;
    // A press look would otherwise put back the sprite the button was made with.
    if (auto* button = btnReset->GetObject().GetComponent<UIButton>()) button->spriteNormal = button->spritePressed = look;
}

void BeatController::PlayLoudSpeaker(const char* state) {
    if (loudSpeakerAnim) loudSpeakerAnim->Play(state);
}

void BeatController::RemapCopy(const engine::CopyMap& map) {
    beatGrid = map.MapRef(beatGrid);
    beatItemPrefab = map.MapRef(beatItemPrefab);
    rowPref = map.MapRef(rowPref);
    for (auto& t : listThemeHumans)
        for (auto& h : t.Humans) h = map.MapRef(h);
    for (auto& t : themes) t = map.MapRef(t);
    progressBar = map.MapRef(progressBar);
    btnReset = map.MapRef(btnReset);
    themeBackground = map.MapRef(themeBackground);
    loudSpeakerAnim = map.MapRef(loudSpeakerAnim);
    for (auto& l : loudsImage) l = map.MapRef(l);
}

void BeatController::Describe(engine::Fields& f) const {
    f.AddRef("beatGrid", beatGrid.Get());
    f.Add("listBeatActive", listBeatActive.size());
    f.Add("listHumanActive", listHumanActive.size());
    f.Add("duration", duration);
    f.Add("maxVerseCount", maxVerseCount);
    f.Add("currentThemeIndex", currentThemeIndex);
    f.Add("currentVerseIndex", currentVerseIndex);
    f.AddRef("row", row.Get());
    f.Add("rowIndex", rowIndex);
    f.Add("currentBeatID", currentBeatID);
    f.Add("playing", IsPlaying());
}

}  // namespace game
