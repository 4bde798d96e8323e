/*
 * Runs one grid tile through its states, its sound and its drag. ChangeBeatStatus sets the status
 * and brings the conductor's active list, the mute, the icon and the pointer target in line with
 * it. A drag passes from OnBeginDrag, which notes the start, to OnDrag, which swaps the image for
 * a copy, to OnPointerUp, which hands the pair to the conductor or has GlideHome and Land bring
 * the image back. Callbacks that may run late hold a Ref to the tile and test it, since the tile
 * can be gone by then.
 */
#include "game/stage/BeatItem.h"

#include <algorithm>

#include "engine/core/Catalogue.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/services/SoundController.h"
#include "game/stage/BeatController.h"
#include "game/scenery/CameraController.h"
#include "game/stage/HumanItem.h"
#include "game/widgets/UIButton.h"
#include "game/widgets/UIToast.h"

namespace game {
namespace {
constexpr float kDragStart = 0.2f;     // world units the pointer must travel before the copy appears
// The copy is a tenth larger than the tile while dragged; GlideHome eases it back to 1 so that it
// lands at the tile's own size.
constexpr float kCloneScale = 1.1f;

bool ForTesting() {
    const auto* global = GlobalController::Instance();
    return global && global->ForTesting;
}

void SetShown(const engine::Ref<engine::Image>& image, bool shown) {
    if (image) image->GetObject().SetActive(shown);
}

// The unlock is the player's: the ID leaves the saved locked list, which is saved.
void ForgetLock(int id) {
    if (auto* data = DataController::Instance()) {
        // Removes each entry equal to the ID, so a duplicate in the list cannot lock the beat
        // again at the next SetUp.
        std::erase(data->Data.BeatsLock, id);
        data->SaveData();
    }
}
}  // namespace

void BeatItem::SetUp(int ID, const BeatItemData& beat_) {
    id = ID;
    beat = beat_;
    if (avatar) avatar->Sprite = beat.IconOn;

    // Must come before the lock test: Inactive turns the avatar's RaycastTarget on, which would
    // undo the lock's setting below.
    ChangeBeatStatus(BeatStatus::Inactive);

    const auto* data = DataController::Instance();
    const bool listed = data && std::find(data->Data.BeatsLock.begin(), data->Data.BeatsLock.end(), id) !=
                                    data->Data.BeatsLock.end();
    // A listed beat that is not a video beat stays open, and ForTesting opens the tile without
    // changing the saved list.
    if (listed && beat.IsVideo && !ForTesting()) {
        if (LockMark) LockMark->SetActive(true);
        if (avatar) avatar->RaycastTarget = false;
    }
}

// The game:: prefix picks the namespace's free function; without it the name would find this
// member instead.
void BeatItem::AttachClips(const ThemeClips& clips) { game::AttachClips(beat, clips); }

void BeatItem::ChangeBeatStatus(BeatStatus s) {
    status = s;
    // Idle and Mute leave the flag alone, so a tile muted by a solo can still be told from one the
    // player muted.
    if (s == BeatStatus::Inactive || s == BeatStatus::Active) silencedBySolo = false;
    switch (s) {
        case BeatStatus::Inactive:
            if (conductor) conductor->RemoveBeatActive(*this);
            Stop();
            if (avatar) {
                avatar->Sprite = beat.IconOn;
                avatar->RaycastTarget = true;
            }
            SetShown(avatar, true);
            break;
        case BeatStatus::Idle:
            break;
        case BeatStatus::Mute:
            // The tile stays in the active list, so the clock goes on restarting its loop in
            // silence and an unmute comes back in step.
            SetMuteAudio(true);
            break;
        case BeatStatus::Active:
            // Nothing sounds yet: the loop starts when the clock next calls Play.
            if (conductor) conductor->AddBeatActive(*this);
            SetMuteAudio(false);
            if (avatar) avatar->RaycastTarget = false;
            break;
    }
}

void BeatItem::Play(int verseIndex) {
    const auto& verses = beat.Verses;
    // With three verses, 2 stays 2, while -1, 3 or a verse whose pointer is null gives 0. An empty
    // list also gives 0, which is why emptiness is tested again before indexing.
    const int verse = verseIndex < 0 || size_t(verseIndex) >= verses.size() || !verses[size_t(verseIndex)] ? 0 : verseIndex;
    Stop();
    if (audioSource && !verses.empty()) {
        audioSource->SetClip(verses[size_t(verse)]);
        audioSource->Play();
    }
    // The sound lands on the tick's sample; the dance starts when it is heard. It follows the
    // clock's verse, even when the loop falls back to verse 0.
    if (human)
        human->WhenHeard([self = engine::Ref<BeatItem>(this), verseIndex](HumanItem& h) {
            // Mute is read when the look runs, not at the tick: a mute touched in between keeps
            // its look, while the animation still moves on to this verse.
            if (self && !self->IsMuted()) h.ChangeHumanStatus(HumanStatus::Active);
            h.PlayAnim(verseIndex);
        });
}

void BeatItem::Stop() {
    if (audioSource) audioSource->Stop();  // a stop rewinds
}

void BeatItem::ToggleAudio() {
    // Read before the flip, so a loop that was muted leads to the Active look.
    const bool muted = IsMuted();
    SetMuteAudio(!muted);
    silencedBySolo = false;
    if (human) human->ShowStatusWhenHeard(muted ? HumanStatus::Active : HumanStatus::InActive);
}

void BeatItem::SetMuteAudio(bool mute) {
    if (audioSource) audioSource->SetMute(mute);
}

// Leaves status and human as they are, unlike ChangeBeatStatus.
void BeatItem::PlayBeat(bool isActive) {
    if (conductor) {
        if (isActive) conductor->AddBeatActive(*this);
        else conductor->RemoveBeatActive(*this);
    }
    if (!isActive && audioSource) {
        audioSource->Stop();
        // Lifted here because the activating path does not touch the mute: a beat muted earlier
        // would otherwise start silent.
        audioSource->SetMute(false);
    }
    if (avatar) {
        avatar->Sprite = isActive ? beat.IconOff : beat.IconOn;
        avatar->RaycastTarget = !isActive;
    }
}

void BeatItem::WatchAdsUnlockBeat() {
    auto* global = GlobalController::Instance();
    if (!global) return;
    // The reward may come after the stage was left: the unlock is the player's either way.
    const int unlockedId = id;
    engine::Ref<BeatItem> self = this;
    const bool shown = global->ShowRewardedVideo(
        [self, unlockedId] {
            if (self) self->OnBeatUnlocked();
            else ForgetLock(unlockedId);
        },
        "UnlockNewBeat");
    if (toast) toast->Show(engine::Tr(shown ? kLockedMessage : kNoVideoMessage));
}

void BeatItem::OnBeatUnlocked() {
    ForgetLock(id);
    if (LockMark) LockMark->SetActive(false);
    if (avatar) avatar->RaycastTarget = true;
    if (auto* global = GlobalController::Instance()) {
        global->StopShowAds();
        global->ShowAdsDelay();
    }
}

// Both the drag's start and its moves are projected onto the same plane, so their distance is in
// the world units of kDragStart.
engine::Vec2 BeatItem::PointerWorld(const engine::PointerEventData& e) const {
    // The rig's game camera sees the stage; without a rig, the main camera.
    const auto* rig = CameraController::Instance();
    const engine::Camera* game = rig ? rig->GameCamera.Get() : nullptr;
    const engine::CameraView view = game ? game->View() : engine::Camera::MainView(GetEngine());
    return view.ScreenToPlane(e.Position, 0).xy();
}

void BeatItem::OnPointerDown(const engine::PointerEventData&) {
    if (conductor) conductor->PlayerTouch(*this);
}

void BeatItem::OnBeginDrag(const engine::PointerEventData& e) { preMousePos = PointerWorld(e); }

void BeatItem::OnDrag(const engine::PointerEventData& e) {
    const engine::Vec2 p = PointerWorld(e);
    // Builds the copy once per drag, as canDrag stays set until OnPointerUp. From (1, 1), a move
    // to (1.1, 1.1) is about 0.14 long and does nothing; one to (1.2, 1.1) is about 0.22 and makes
    // the copy.
    if (!canDrag && (p - preMousePos).Length() > kDragStart && avatar) {
        canDrag = true;
        if (conductor) conductor->BeginDrag(*this);
        engine::Object& source = avatar->GetObject();
        engine::Object* parent = inGameUI.Get();
        if (!parent)
            if (auto* rect = source.GetComponent<engine::UIRect>(); rect && rect->GetCanvas())
                parent = &rect->GetCanvas()->GetObject();
        // The tile's rectangle may be sized by its row; the copy keeps the size it shows on screen.
        const engine::Rect bounds = engine::EnsureRect(source).CanvasRect();
        const engine::Vec2 shown{bounds.w, bounds.h};
        engine::Object& clone = GetEngine().Copy(source, parent);
        clone.SetName(source.Name() + "_Drag");
        clone.SetActive(true);
        clone.SetAsLastSibling();
        auto& rect = engine::EnsureRect(clone);
        rect.AnchorMin = rect.AnchorMax = rect.Pivot = {0.5f, 0.5f};
        const engine::Vec3 parentScale = parent ? parent->WorldScale() : engine::Vec3::One();
        // Cancels the parent's scale: a shown width of 120 under a parent scaled by 2 is set to
        // 60. A zero scale counts as 1 to avoid dividing by zero.
        rect.SetSize({shown.x / (parentScale.x != 0 ? parentScale.x : 1), shown.y / (parentScale.y != 0 ? parentScale.y : 1)});
        clone.SetLocalScale({kCloneScale, kCloneScale, kCloneScale});
        clone.SetLocalEuler({});
        // Otherwise the copy under the pointer could be the release's raycast hit in place of the
        // performer below it.
        for (auto* g : clone.GetComponentsInChildren<engine::Graphic>(true)) g->RaycastTarget = false;
        homeWorld = engine::EnsureRect(source).WorldPosition();
        avatarClone = &clone;
        source.SetActive(false);
    }
    // Runs in the same call that makes the copy, so it appears under the pointer at once.
    if (canDrag && avatarClone)
        if (auto* rect = avatarClone->GetComponent<engine::UIRect>()) rect->SetWorldPosition({p.x, p.y, 0});
}

void BeatItem::OnPointerUp(const engine::PointerEventData& e) {
    canDrag = false;
    // Comes before Drop, so the drag is over by the time the action is carried out and reported.
    if (conductor) conductor->EndDrag();

    engine::Object* over = e.CurrentRaycast.Get();
    HumanItem* h = over && over->CompareTag("Human") ? over->GetComponent<HumanItem>() : nullptr;
    // Without a conductor a release over a performer counts as a miss, and the copy still returns.
    const bool drop = h && conductor;
    if (avatarClone) {
        // A miss flies the copy back to the grid instead of making it jump there.
        if (drop) GetEngine().Destroy(*avatarClone);
        else GlideHome();
        // Only now, because GlideHome reads avatarClone and passes the copy on to glidingClone.
        avatarClone.Reset();
    } else if (!drop) {
        SetShown(avatar, true);
    }
    if (!drop) return;
    conductor->Drop(*this, *h);
    if (auto* sound = SoundController::Instance(); sound && sfxDrop) sound->PlaySingle(sfxDrop);
}

void BeatItem::GlideHome() {
    // The reference is about to be overwritten: the older copy would never be destroyed, and its
    // OnComplete would land the new one early.
    if (glidingClone) Land();  // one copy in flight at a time
    engine::Object& clone = *avatarClone;
    glidingClone = &clone;
    auto* rect = clone.GetComponent<engine::UIRect>();
    const engine::Vec3 from = rect ? rect->WorldPosition() : homeWorld;
    const engine::Vec3 to = homeWorld;
    engine::Ref<engine::Object> c = &clone;
    engine::Ref<BeatItem> self = this;
    auto& tweens = GetEngine().Tweens();
    tweens.Scale(clone, engine::Vec3::One(), kGlideSeconds).Ease(engine::Ease::OutQuad);
    // OutQuad moves fast first: halfway through the time t is 0.75, so the copy has covered three
    // quarters of the way.
    tweens.Value(clone, 0, 1, kGlideSeconds, [c, from, to](float t) {
              if (auto* r = c ? c->GetComponent<engine::UIRect>() : nullptr) r->SetWorldPosition(from + (to - from) * t);
          })
        .Ease(engine::Ease::OutQuad)
        .OnComplete([self] {
            if (self) self->Land();
        });
}

void BeatItem::Land() {
    if (glidingClone) {
        // Stops the scale and position tweens before their target goes, also when a new glide cuts
        // this one short.
        GetEngine().Tweens().Cancel(*glidingClone);
        GetEngine().Destroy(*glidingClone);
        glidingClone.Reset();
    }
    // A tile that went on a performer meanwhile stays hidden.
    if (status != BeatStatus::Active) SetShown(avatar, true);
}

void BeatItem::OnCreated() {
    if (auto* button = LockMark ? LockMark->GetComponent<UIButton>() : nullptr) {
        // A tap or a drag on a locked tile asks once per touch (a short drag that ends on the
        // mark both ends a drag and clicks: the end of the drag comes first).
        engine::Ref<BeatItem> self = this;
        auto ask = [self] {
            if (!self || self->lockAsked) return;
            self->lockAsked = true;
            self->WatchAdsUnlockBeat();
        };
        // Each new touch clears the flag. In a short drag the end of the drag asks and sets it,
        // the click that follows is ignored, and the next touch can ask again.
        button->onFingerDown.AddListener([self] {
            if (self) self->lockAsked = false;
        });
        button->onPress.AddListener(ask);
        button->rootOnEndDrag = [ask](const engine::PointerEventData&) { ask(); };
    }
}

void BeatItem::OnDestroyed() {
    // Torn down mid-drag or mid-glide: no copy may stay on screen (and the conductor's drag ends with this tile).
    if (avatarClone) GetEngine().Destroy(*avatarClone);
    if (glidingClone) GetEngine().Destroy(*glidingClone);
}

bool BeatItem::isDragBeatItem() const { return conductor && conductor->IsDragBeatItem(); }

void BeatItem::ListFields(engine::FieldVisitor& f) {
    f.Ref("LockMark", LockMark);
    f.Ref("avatar", avatar);
    f.Ref("audioSource", audioSource);
    f.Ref("inGameUI", inGameUI);
    f.Ref("toast", toast);
    f.Ref("conductor", conductor);
    f.Value("ID", id);
    f.Enum("status", Name(status));
    f.Ref("human", human);
    f.Value("silencedBySolo", silencedBySolo);
    f.Value("verses", beat.Verses.size());
    f.Value("canDrag", canDrag);
    f.Ref("avatarClone", avatarClone);
    f.Ref("glidingClone", glidingClone);
    // Asks the conductor, so it is true on each of its tiles while one is dragged; canDrag above
    // is this tile's own.
    f.Value("isDragBeatItem", isDragBeatItem());
    f.Value("locked", IsLocked());
    f.Value("muted", IsMuted());
    f.Value("iconOn", beat.IconOn);
    f.Value("iconOff", beat.IconOff);
}

}  // namespace game
