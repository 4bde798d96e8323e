// BeatItem: one tile of the beat grid. It owns the beat's audio source, shows
// the beat's icon, keeps the beat's record for the performer it is dropped on,
// and handles the drag: past 0.2 world units a copy of the tile image follows
// the pointer, and a release over an object tagged "Human" gives that
// performer the beat. A locked beat shows its lock mark until a rewarded video
// unlocks it.
//
// The conductor copies the tile template once per beat and calls SetUp; its
// clock then calls Play / Stop. The tile reports its drag and its drop to the
// conductor, which pairs it with the performer (BeatController::Assign).
// Layout of the template (StageLayout.cpp):
//   Beat (BeatItem, AudioSource, UIRect)
//     Avatar (Image: takes the pointer; events bubble up to the BeatItem)
//     LockMark (Image + UIButton, inactive): the tile binds a tap and a drag
//              on it to WatchAdsUnlockBeat when it is created (a copy has no
//              listeners); the stage's toast says what the tile needs
//
//   tile.SetUp(id, beat);                     // beat: the catalogue's BeatItemData
//   tile.Play(verse);                         // inside the conductor's tick
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Catalogue.h"
#include "engine/anim/SkeletonData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "game/Types.h"
#include "game/content/BeatCatalogue.h"
#include "game/content/ThemeClips.h"

namespace game {

class BeatController;
class HumanItem;
class UIToast;

class BeatItem : public engine::Component,
                 public engine::PointerDownHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::PointerUpHandler {
    QUIV_COMPONENT(BeatItem)
public:
    static constexpr const char* kLockedMessage = engine::TrNoop("Watch a video to unlock");
    static constexpr const char* kNoVideoMessage = engine::TrNoop("No video ready yet, try again soon");
    static constexpr float kGlideSeconds = 0.2f;  // a copy let go away from a performer flies back this long

    // ----- set in the layout (the template) -----
    engine::Ref<engine::Object> LockMark;          // shown while the beat is locked
    engine::Ref<engine::Image> avatar;             // the tile image; takes the pointer
    engine::Ref<engine::AudioSource> audioSource;  // the tile's own player
    // Parent of the drag copy: the in-game screen group. None: the canvas above the tile.
    engine::Ref<engine::Object> inGameUI;
    engine::Ref<UIToast> toast;  // says what a locked tile needs; may be none
    std::shared_ptr<const engine::AudioClip> sfxDrop;  // played through the sound service on a drop; may be none

    // ----- set by the conductor -----
    engine::Ref<BeatController> conductor;  // the one that made this tile
    engine::Ref<HumanItem> human;           // the performer holding this beat: paired by the conductor only
    // Muted by a solo on another performer, not by the player: a release of the solo makes it heard again.
    bool silencedBySolo = false;

    // Shows the beat's icon, locked when its ID is in the saved locked list and it is a video beat.
    void SetUp(int ID, const BeatItemData& beat);
    // The theme's decoded loops arrived (the conductor's TakeClips): the verses it lacked.
    void AttachClips(const ThemeClips& clips);
    void ChangeBeatStatus(BeatStatus status);
    // Restarts the loop at `verseIndex` (verse 0 when the beat has no such verse);
    // the performer plays the animation of `verseIndex` itself.
    void Play(int verseIndex);
    // Stops the loop and rewinds it.
    void Stop();
    // Mutes or unmutes the loop, turning the performer InActive or Active. The
    // player's own choice: a solo's release leaves it as it is.
    void ToggleAudio();
    void SetMuteAudio(bool mute);
    // Makes the beat active or inactive without a drop (tile shows iconOff while active).
    void PlayBeat(bool isActive);
    // The lock mark's control: a rewarded video unlocks the beat. The toast
    // says what the tile needs, or that no video is ready.
    void WatchAdsUnlockBeat();

    // ----- read access -----
    int ID() const { return id; }
    const BeatItemData& Data() const { return beat; }
    // True while some tile's drag copy follows the pointer (the conductor keeps it).
    bool isDragBeatItem() const;
    BeatStatus Status() const { return status; }
    bool IsMuted() const { return audioSource && audioSource->Mute(); }
    bool IsLocked() const { return LockMark && LockMark->ActiveSelf(); }
    bool CanDrag() const { return canDrag; }
    engine::Object* AvatarClone() const { return avatarClone.Get(); }
    // The copy on its way back to the grid after a miss (the tile image shows again when it lands).
    engine::Object* GlidingClone() const { return glidingClone.Get(); }
    const std::vector<std::shared_ptr<const engine::AudioClip>>& Verses() const { return beat.Verses; }

    // Pointer input: a press is reported to the conductor as the player's touch;
    // click and end of drag do nothing.
    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnBeginDrag(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void OnBeatUnlocked();
    void GlideHome();
    void Land();
    engine::Vec2 PointerWorld(const engine::PointerEventData& e) const;

    BeatItemData beat;  // icons, performer looks and verses, from the catalogue
    int id = 0;
    BeatStatus status = BeatStatus::Inactive;
    engine::Vec2 preMousePos;
    engine::Ref<engine::Object> avatarClone;
    engine::Ref<engine::Object> glidingClone;
    engine::Vec3 homeWorld;  // where the tile image sat when the copy was made
    bool canDrag = false;
    bool lockAsked = false;  // this touch of the lock mark has asked for the video
};

}  // namespace game
