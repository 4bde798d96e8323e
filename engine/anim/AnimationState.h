// AnimationState: plays animations of one SkeletonData on tracks, queues them,
// crossfades between them, and reports completions.
//
// Each track (0 .. kMaxTracks-1) has a current entry and a queue. Tracks apply
// in index order; a higher track overrides what lower tracks set for the
// properties its animations key. Every frame: Update(dt), then Apply(skeleton),
// then the skeleton's UpdateWorldTransform().
//
//   engine::AnimationState state(data);
//   state.DefaultMix = 0.2f;
//   state.SetAnimation(0, "Idle", true);
//   auto e = state.AddAnimation(0, "Sound_1", false, 0);  // after Idle's loop in progress
//   e->OnComplete([](engine::TrackEntry&) { ... });
//   state.Update(dt); state.Apply(skeleton);
//
// Timing rules:
// - Time: the state's TimeScale scales dt for everything; an entry's own
//   TimeScale scales its playing time on top. Mix durations count in the state's
//   scaled time. Negative scales count as 0.
// - Queue: an entry added with AddAnimation(track, name, loop, delay) starts
//   `delay` seconds (of the previous entry's own time) after the previous entry
//   completes the loop it is in when the entry is queued (a non-looping one: its
//   end, or now if it already ended). delay 0 starts it right at that loop end,
//   a negative delay that much earlier (e.g. -mix, so the crossfade ends on the
//   loop end). On an empty track it starts `delay` seconds from now.
// - SetAnimation drops the queue and starts the entry now, or when delay > 0
//   after `delay` seconds of the current entry's own time (it plays on until
//   then; on an empty track: seconds from now).
// - Mixing: when an entry replaces another, the pose crossfades from the old
//   one (which keeps playing) to the new one over the new entry's MixDuration
//   (DefaultMix when it was created; 0 cuts). Properties only the old entry keys
//   fade to the setup pose (on track 0) or to what lower tracks set. Rotations
//   blend along the shorter arc; attachments switch halfway through the mix.
// - Events: Complete each time an entry finishes a loop (a non-looping or
//   zero-length entry: once, when it reaches its end); when one update spans
//   several loops each counts, up to kMaxCompletionsPerUpdate. End exactly once
//   per entry: when it is replaced or cleared, or dropped from a queue before it
//   started. Entry callbacks run before the state's listeners, after the state
//   is consistent, so they may call SetAnimation and the like. Callbacks get the
//   entry as an argument: do not capture the entry's shared_ptr in its own
//   callbacks. Do not destroy the state from one of its callbacks.
// - Asking for an animation the data lacks, or a track out of range, logs a
//   warning, changes nothing and returns null.
#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/SkeletonData.h"

namespace engine {

class Skeleton;

class TrackEntry {
public:
    using Callback = std::function<void(TrackEntry&)>;

    // Read live by the state: change them at any time.
    bool Loop = false;
    float Delay = 0;        // seconds to wait before starting; only read until the entry starts
    float MixDuration = 0;  // crossfade from the entry this one replaces; 0 cuts
    float TimeScale = 1;

    const Animation* GetAnimation() const { return animation; }  // null for the empty animation
    std::string_view AnimationName() const;                       // "" for the empty animation
    float Duration() const { return animation ? animation->Duration : 0; }
    int TrackIndex() const { return track; }
    double TrackTime() const { return trackTime; }               // seconds of own time since it started
    // Puts the entry `seconds` of its own time in (a looping one: any number of loops), as if it had
    // played that long, without Complete events for the jump: for keeping an animation in phase with
    // an outside clock. Negative counts as 0. Takes effect at the next Apply.
    void SetTrackTime(double seconds) { trackTime = seconds > 0 ? seconds : 0; }
    float AnimationTime() const;                                  // where in the animation it is
    double MixTime() const { return mixTime; }
    float MixAlpha() const;                                       // 0 = all old pose, 1 = all this one
    const TrackEntry* MixingFrom() const { return mixingFrom.get(); }
    bool IsStarted() const { return started; }
    bool IsEnded() const { return ended; }

    void OnComplete(Callback callback) { onComplete.push_back(std::move(callback)); }
    void OnEnd(Callback callback) { onEnd.push_back(std::move(callback)); }

private:
    friend class AnimationState;
    const Animation* animation = nullptr;
    int track = 0;
    double trackTime = 0;
    double mixTime = 0;
    double startAt = 0;  // previous entry's time (or the idle track's time) the delay counts from
    std::shared_ptr<TrackEntry> mixingFrom;
    bool started = false;
    bool ended = false;
    bool completedOnce = false;
    std::vector<Callback> onComplete;
    std::vector<Callback> onEnd;
};

enum class AnimationEventType { Complete, End };

class AnimationState {
public:
    using Listener = std::function<void(AnimationEventType, TrackEntry&)>;
    static constexpr int kMaxTracks = 16;
    static constexpr int kMaxCompletionsPerUpdate = 100;  // a huge step must not flood the callbacks

    float TimeScale = 1;
    float DefaultMix = 0;  // mix duration given to new entries

    explicit AnimationState(std::shared_ptr<const SkeletonData> data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    const SkeletonData& Data() const { return *data; }

    std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view name, bool loop, float delay = 0);
    std::shared_ptr<TrackEntry> AddAnimation(int track, std::string_view name, bool loop, float delay);
    // Fades the track out to the setup pose (or the lower tracks) over mixDuration.
    std::shared_ptr<TrackEntry> SetEmptyAnimation(int track, float mixDuration);
    // Stops the track where it is: the pose keeps what was last applied.
    void ClearTrack(int track);
    void ClearTracks();

    std::shared_ptr<TrackEntry> GetCurrent(int track) const;  // null when the track plays nothing
    size_t QueuedCount(int track) const;

    void Update(float dt);
    // Poses `skeleton` (which must use this state's data) from the tracks.
    void Apply(Skeleton& skeleton);

    int AddListener(Listener listener);  // returns an id for RemoveListener
    void RemoveListener(int id);

private:
    struct Track {
        std::shared_ptr<TrackEntry> current;
        std::deque<std::shared_ptr<TrackEntry>> queue;
        double idleTime = 0;              // scaled seconds since the queue was filled on an empty track
        std::vector<unsigned> lastBones;  // what the track's entries keyed in the last Apply
        std::vector<unsigned> lastSlots;
    };
    struct Event {
        AnimationEventType type;
        std::shared_ptr<TrackEntry> entry;
    };

    Track* TrackAt(int index, const char* operation);
    std::shared_ptr<TrackEntry> NewEntry(int track, const Animation* animation, bool loop) const;
    std::shared_ptr<TrackEntry> Set(int track, const Animation* animation, bool loop, float delay, const char* operation);
    void Start(Track& track, std::shared_ptr<TrackEntry> entry);
    void Advance(const std::shared_ptr<TrackEntry>& entry, double newTrackTime, double stateSeconds);
    void UpdateTrack(Track& track, double stateSeconds);
    void DropQueue(Track& track);
    void End(const std::shared_ptr<TrackEntry>& entry);
    void Dispatch();
    const Animation* Find(std::string_view name, const char* operation) const;

    std::shared_ptr<const SkeletonData> data;
    std::vector<Track> tracks;
    std::vector<Event> events;
    bool dispatching = false;
    std::vector<std::pair<int, Listener>> listeners;
    int nextListenerId = 1;
    bool warnedForeignSkeleton = false;

    // Apply's scratch space, kept so a steady frame allocates nothing.
    Pose base, result, own;
    std::vector<unsigned> frameBones, frameSlots, chainBones, chainSlots;
    std::vector<const TrackEntry*> chain;
};

}  // namespace engine
