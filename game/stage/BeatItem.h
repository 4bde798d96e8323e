// BeatItem: one tile of the beat grid. It owns the beat's audio source, shows
// the beat's icon, keeps the beat's record for the performer it is dropped on,
// and handles the drag: past 0.2 world units a copy of the tile image follows
// the pointer, and a release over an object tagged "Human" gives that
// performer the beat. A locked beat shows its lock mark until a rewarded video
// unlocks it.
//
// The conductor copies the tile template once per beat and calls SetUp; its
// clock then calls Play / Stop. Layout of the template (StageLayout.cpp):
//   Beat (BeatItem, AudioSource, UIRect)
//     Avatar (Image: takes the pointer; events bubble up to the BeatItem)
//     LockMark (Image + UIButton, inactive): the tile binds its press to
//              WatchAdsUnlockBeat when it is created (a copy has no listeners)
//
//   tile.SetUp(id, beat.Verses, beat.IconOff, beat.IconOn, beat.imgHumanIdle,
//              beat.imgHumanInActive, beat.animActive, beat.IsVideo);
//   tile.Play(verse);                         // inside the conductor's tick
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "game/Types.h"

namespace game {

class HumanItem;

class BeatItem : public engine::Component,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::PointerUpHandler {
    QUIV_COMPONENT(BeatItem)
public:
    // True while some tile's drag copy follows the pointer (performers show their drop look).
    static inline bool isDragBeatItem = false;

    // ----- set in the layout (the template) -----
    engine::Ref<engine::Object> LockMark;          // shown while the beat is locked
    engine::Ref<engine::Image> avatar;             // the tile image; takes the pointer
    engine::Ref<engine::AudioSource> audioSource;  // the tile's own player
    // Parent of the drag copy: the in-game screen group. None: the canvas above the tile.
    engine::Ref<engine::Object> inGameUI;

    // The performer holding this beat; written by the performer when the beat leaves it.
    engine::Ref<HumanItem> human;

    void SetUp(int ID, const std::vector<std::shared_ptr<const engine::AudioClip>>& verses, const std::string& iconOff,
               const std::string& iconOn, const std::string& imgHumanIdle, const std::string& imgHumanInActive,
               std::shared_ptr<const engine::SkeletonData> animActive, bool isVideo);
    void ChangeBeatStatus(BeatStatus status);
    // Restarts the loop at `verseIndex` (verse 0 when the beat has no such verse).
    void Play(int verseIndex);
    // Stops the loop and rewinds it.
    void Stop();
    // Mutes or unmutes the loop, turning the performer InActive or Active.
    void ToggleAudio();
    void SetMuteAudio(bool mute);
    // Makes the beat active or inactive without a drop (tile shows iconOff while active).
    void PlayBeat(bool isActive);
    // The lock mark's control: a rewarded video unlocks the beat.
    void WatchAdsUnlockBeat();

    // ----- read access -----
    int ID() const { return id; }
    BeatStatus Status() const { return status; }
    bool IsMuted() const { return audioSource && audioSource->Mute(); }
    bool IsLocked() const { return LockMark && LockMark->ActiveSelf(); }
    bool CanDrag() const { return canDrag; }
    engine::Object* AvatarClone() const { return avatarClone.Get(); }
    const std::vector<std::shared_ptr<const engine::AudioClip>>& Verses() const { return verses; }

    // Pointer input: press, click and end of drag do nothing.
    void OnBeginDrag(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;

    void RemapCopy(const engine::CopyMap& map) override;
    void Describe(engine::Fields& f) const override;

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void OnBeatUnlocked();
    engine::Vec2 PointerWorld(const engine::PointerEventData& e) const;

    std::string iconOff, iconOn, imgHumanIdle;
    std::shared_ptr<const engine::SkeletonData> animActive;
    std::string imgHumanInActive;
    std::string nameAnim;  // starting animation handed to the performer; nothing sets it
    int id = 0;
    BeatStatus status = BeatStatus::Inactive;
    std::vector<std::shared_ptr<const engine::AudioClip>> verses;
    engine::Vec2 preMousePos;
    engine::Ref<engine::Object> avatarClone;
    bool canDrag = false;
};

}  // namespace game
