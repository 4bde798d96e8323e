/*
 * Plays animations on numbered tracks and mixes them into a skeleton's pose. Update moves the
 * track clocks on and starts queued entries when they are due; Apply then samples the entries and
 * writes bones and slots, lower tracks first so that higher ones build on them. A replaced entry
 * hangs on its successor's mixingFrom until the fade is over. Completed and ended entries are
 * collected in `events` while the tracks change, and Dispatch runs the callbacks afterwards, so
 * they can change the tracks without disturbing an update in progress.
 */
#include "engine/anim/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// Negative scales and NaN both become 0, since neither compares greater than 0; time then stands
// still instead of running backwards.
double NonNegative(double scale) { return scale > 0 ? scale : 0; }

// Time of the end of the loop `e` is in (a non-looping entry: its end, or now when past it).
double LoopEnd(const TrackEntry& e) {
    const double d = e.Duration();
    if (d <= 0) return e.TrackTime();
    if (!e.Loop) return std::max(d, e.TrackTime());
    // With a 2 s loop at 4.5 s this gives (2 + 1) * 2 = 6. Exactly at 4 s it also gives 6, the end
    // of the loop just begun.
    return (std::floor(e.TrackTime() / d) + 1) * d;
}

float ShortestArc(float from, float to, float alpha) {
    // Wraps the difference into -180 up to but not including 180. From 350 to 10 it is -340, then
    // 20, so the halfway angle is 360 and not 180.
    float diff = std::fmod(to - from, 360.0f);
    if (diff >= 180) diff -= 360;
    else if (diff < -180) diff += 360;
    return from + diff * alpha;
}

void Blend(Pose& into, const Pose& to, float alpha) {
    for (size_t i = 0; i < into.Bones.size(); ++i) {
        BonePose& a = into.Bones[i];
        const BonePose& b = to.Bones[i];
        a.X = Lerp(a.X, b.X, alpha);
        a.Y = Lerp(a.Y, b.Y, alpha);
        a.Rotation = ShortestArc(a.Rotation, b.Rotation, alpha);
        a.ScaleX = Lerp(a.ScaleX, b.ScaleX, alpha);
        a.ScaleY = Lerp(a.ScaleY, b.ScaleY, alpha);
    }
    for (size_t i = 0; i < into.Slots.size(); ++i) {
        into.Slots[i].Color = Lerp(into.Slots[i].Color, to.Slots[i].Color, alpha);
        // An attachment cannot be interpolated, so it switches halfway through the fade.
        if (alpha >= 0.5f) into.Slots[i].Attachment = to.Slots[i].Attachment;
    }
}

void Touch(const Animation* a, std::vector<unsigned>& bones, std::vector<unsigned>& slots) {
    if (!a) return;
    for (const Timeline& tl : a->Timelines)
        (tl.IsBoneTimeline() ? bones : slots)[size_t(tl.Target)] |= MaskBit(tl.Kind);
}
}  // namespace

std::string_view TrackEntry::AnimationName() const {
    return animation ? std::string_view(animation->Name) : std::string_view();
}

float TrackEntry::AnimationTime() const {
    const double d = Duration();
    if (d <= 0) return 0;
    // A loop of 2 s at 4.5 s samples 0.5 s; without Loop the time stops at the end, holding the
    // last pose.
    return float(Loop ? std::fmod(trackTime, d) : std::min(trackTime, d));
}

float TrackEntry::MixAlpha() const {
    // No fade, or one with zero, negative or NaN length, means full weight at once.
    if (!mixingFrom || !(MixDuration > 0)) return 1;
    return float(std::min(1.0, mixTime / double(MixDuration)));
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> d) : data(std::move(d)) {
    if (!data) {
        Log::Error("AnimationState: no skeleton data given; using an empty skeleton");
        // The rest of the class reads `data` without checking it, so it must not stay null.
        data = SkeletonData::Empty();
    }
}

AnimationState::~AnimationState() {
    // Break cycles a caller may have made by capturing an entry in its own callback.
    auto release = [](TrackEntry& e) {
        e.onComplete.clear();
        e.onEnd.clear();
    };
    for (Track& t : tracks) {
        for (TrackEntry* e = t.current.get(); e; e = e->mixingFrom.get()) release(*e);
        for (auto& q : t.queue) release(*q);
    }
}

AnimationState::Track* AnimationState::TrackAt(int index, const char* operation) {
    if (index < 0 || index >= kMaxTracks) {
        Log::Warning(data->Source + ": " + operation + ": track " + std::to_string(index) + " is out of range 0.." +
                     std::to_string(kMaxTracks - 1));
        return nullptr;
    }
    // Tracks up to `index` are made on first use. This can move them, so callers finish with the
    // pointer before Dispatch, whose callbacks may add more tracks.
    if (size_t(index) >= tracks.size()) tracks.resize(size_t(index) + 1);
    return &tracks[size_t(index)];
}

const Animation* AnimationState::Find(std::string_view name, const char* operation) const {
    const Animation* a = data->FindAnimation(name);
    if (!a) Log::Warning(data->Source + ": " + operation + ": no animation '" + std::string(name) + "'");
    return a;
}

std::shared_ptr<TrackEntry> AnimationState::NewEntry(int track, const Animation* animation, bool loop) const {
    auto e = std::make_shared<TrackEntry>();
    e->animation = animation;
    e->track = track;
    e->Loop = loop;
    e->MixDuration = DefaultMix;
    return e;
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::string_view name, bool loop, float delay) {
    const Animation* a = Find(name, "SetAnimation");
    if (!a) return nullptr;
    return Set(track, a, loop, delay, "SetAnimation");
}

std::shared_ptr<TrackEntry> AnimationState::SetEmptyAnimation(int track, float mixDuration) {
    // With no animation the entry's own pose is the base, so the mix fades this track out to the
    // lower tracks or the setup pose.
    auto e = Set(track, nullptr, false, 0, "SetEmptyAnimation");
    if (e) e->MixDuration = mixDuration;
    return e;
}

std::shared_ptr<TrackEntry> AnimationState::Set(int index, const Animation* animation, bool loop, float delay,
                                                const char* operation) {
    Track* t = TrackAt(index, operation);
    if (!t) return nullptr;
    auto e = NewEntry(index, animation, loop);
    DropQueue(*t);
    if (delay > 0) {
        e->Delay = delay;
        if (t->current) {
            // The delay is counted on the current entry's clock, from where it stands now; without
            // a current entry, the track's idle clock counts from 0.
            e->startAt = t->current->trackTime;
        } else {
            t->idleTime = 0;
            e->startAt = 0;
        }
        t->queue.push_back(e);
    } else {
        Start(*t, e);
    }
    Dispatch();
    return e;
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int index, std::string_view name, bool loop, float delay) {
    const Animation* a = Find(name, "AddAnimation");
    if (!a) return nullptr;
    Track* t = TrackAt(index, "AddAnimation");
    if (!t) return nullptr;
    auto e = NewEntry(index, a, loop);
    e->Delay = delay;
    if (!t->queue.empty()) {
        e->startAt = LoopEnd(*t->queue.back());
    } else if (t->current) {
        // Start times are on the predecessor's own clock. With a 2 s loop at 4.5 s and a delay of
        // 0.5, startAt is 6 and the switch comes at 6.5; a negative delay brings it forward.
        e->startAt = LoopEnd(*t->current);
    } else {
        t->idleTime = 0;
        e->startAt = 0;
        if (delay <= 0) {
            Start(*t, e);
            Dispatch();
            return e;
        }
    }
    t->queue.push_back(e);
    return e;
}

void AnimationState::ClearTrack(int index) {
    Track* t = TrackAt(index, "ClearTrack");
    if (!t) return;
    DropQueue(*t);
    if (t->current) {
        End(t->current);
        t->current.reset();
    }
    // The pose stays as it is: forget what the track wrote, so nothing is reset later.
    std::fill(t->lastBones.begin(), t->lastBones.end(), 0u);
    std::fill(t->lastSlots.begin(), t->lastSlots.end(), 0u);
    Dispatch();
}

void AnimationState::ClearTracks() {
    // `tracks` is indexed and its size read again each time, because ClearTrack runs callbacks
    // that may add tracks.
    for (size_t i = 0; i < tracks.size(); ++i) ClearTrack(int(i));
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int index) const {
    if (index < 0 || size_t(index) >= tracks.size()) return nullptr;
    return tracks[size_t(index)].current;
}

size_t AnimationState::QueuedCount(int index) const {
    if (index < 0 || size_t(index) >= tracks.size()) return 0;
    return tracks[size_t(index)].queue.size();
}

int AnimationState::AddListener(Listener listener) {
    listeners.emplace_back(nextListenerId, std::move(listener));
    return nextListenerId++;
}

void AnimationState::RemoveListener(int id) {
    std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
}

void AnimationState::DropQueue(Track& track) {
    for (auto& e : track.queue) End(e);
    track.queue.clear();
}

void AnimationState::End(const std::shared_ptr<TrackEntry>& entry) {
    // The flag keeps End to one report per entry.
    if (entry->ended) return;
    entry->ended = true;
    events.push_back({AnimationEventType::End, entry});
}

// Makes `entry` current; the replaced entry keeps playing underneath for the mix.
void AnimationState::Start(Track& track, std::shared_ptr<TrackEntry> entry) {
    if (!track.queue.empty() && track.queue.front() == entry) track.queue.pop_front();
    entry->started = true;
    entry->trackTime = 0;
    entry->mixTime = 0;
    if (track.current) {
        End(track.current);
        // The replaced entry keeps its own mixingFrom, so a fade cut short goes on underneath as a
        // chain. Its End is already queued although it may still show.
        entry->mixingFrom = std::move(track.current);
    }
    track.current = std::move(entry);
}

// Moves `entry` to `newTrackTime`, reporting completed loops, and moves its mix
// (the entries it is fading out of) on by `stateSeconds`.
void AnimationState::Advance(const std::shared_ptr<TrackEntry>& entry, double newTrackTime, double stateSeconds) {
    TrackEntry& e = *entry;
    const double before = e.trackTime;
    e.trackTime = newTrackTime;
    const double d = e.Duration();
    if (d > 0 && e.Loop) {
        // Counts the loop ends crossed: from 1.9 to 4.1 with a 2 s loop is 2 - 0 = 2 Completes.
        // The cap below limits what one huge step can report.
        const double loops = std::floor(newTrackTime / d) - std::floor(before / d);
        const int n = int(std::min<double>(loops, kMaxCompletionsPerUpdate));
        for (int i = 0; i < n; ++i) events.push_back({AnimationEventType::Complete, entry});
        if (n > 0) e.completedOnce = true;
    } else if (!e.completedOnce && newTrackTime >= d) {
        e.completedOnce = true;
        events.push_back({AnimationEventType::Complete, entry});
    }

    for (TrackEntry* to = &e; to->mixingFrom;) {
        TrackEntry& from = *to->mixingFrom;
        // Fading entries keep moving but report no more loops. Their own TimeScale drives their
        // clocks, while the fade runs in state seconds.
        from.trackTime += stateSeconds * NonNegative(from.TimeScale);
        to->mixTime += stateSeconds;
        if (!(to->mixTime < to->MixDuration)) {
            to->mixingFrom.reset();  // the fade is over; `from` and older are gone
            break;
        }
        to = &from;
    }
}

void AnimationState::UpdateTrack(Track& t, double remaining) {
    // Each pass either plays out the rest of the step or stops exactly where the
    // next queued entry starts, so queued starts do not drift with frame length.
    for (;;) {
        // Each `continue` below follows a Start that takes this entry off the queue, and no
        // callback runs here to add more, so the loop ends.
        const std::shared_ptr<TrackEntry> next = t.queue.empty() ? nullptr : t.queue.front();
        if (!t.current) {
            if (!next) return;
            const double startAt = next->startAt + next->Delay;
            if (t.idleTime + remaining < startAt) {
                t.idleTime += remaining;
                return;
            }
            // A start time already past gives a negative difference; the clamp to 0 starts the
            // entry now without handing time back.
            const double used = std::max(0.0, startAt - t.idleTime);
            t.idleTime += used;
            remaining -= used;
            Start(t, next);
            continue;
        }
        const std::shared_ptr<TrackEntry> curPtr = t.current;
        const TrackEntry& cur = *curPtr;
        const double scale = NonNegative(cur.TimeScale);
        if (next) {
            const double startAt = next->startAt + next->Delay;
            const double reach = cur.trackTime + remaining * scale;
            if (cur.trackTime >= startAt || (scale > 0 && reach >= startAt)) {
                // Turns track time back into state seconds. At 5.8 with scale 2 and 0.25 s left, a
                // start at 6 uses 0.1 s and the new entry gets the other 0.15 s. The division is
                // reached only when the test above found scale > 0.
                const double used = cur.trackTime >= startAt ? 0 : std::min(remaining, (startAt - cur.trackTime) / scale);
                // Advancing before Start puts a Complete due at this moment ahead of the entry's
                // End, and max keeps the clock from going back.
                Advance(curPtr, std::max(cur.trackTime, startAt), used);
                remaining -= used;
                Start(t, next);
                continue;
            }
        }
        Advance(curPtr, cur.trackTime + remaining * scale, remaining);
        return;
    }
}

void AnimationState::Update(float dt) {
    // A NaN or infinity would stay in the track clocks for good. A dt of 0 is accepted and still
    // starts entries already due.
    if (!std::isfinite(dt) || dt < 0) {
        Log::Warning(data->Source + ": AnimationState::Update: ignoring a bad time step");
        return;
    }
    const double step = double(dt) * NonNegative(TimeScale);
    for (Track& t : tracks) UpdateTrack(t, step);
    Dispatch();
}

void AnimationState::Dispatch() {
    if (dispatching) return;  // a callback's own changes are reported by the outer loop
    dispatching = true;
    // The size is read again on each pass, so events raised by callbacks are delivered in this
    // same loop, after the ones already waiting.
    for (size_t i = 0; i < events.size(); ++i) {
        const Event ev = events[i];  // copy: callbacks may add events
        TrackEntry& e = *ev.entry;
        auto& handlers = ev.type == AnimationEventType::Complete ? e.onComplete : e.onEnd;
        for (size_t h = 0; h < handlers.size(); ++h) {
            const TrackEntry::Callback callback = handlers[h];
            callback(e);
        }
        // A copy, so listeners may be added or removed meanwhile; a removed one still gets this
        // event.
        const auto snapshot = listeners;
        for (const auto& l : snapshot) l.second(ev.type, e);
        if (ev.type == AnimationEventType::End) {
            e.onComplete.clear();  // no more events for it; release what the callbacks hold
            e.onEnd.clear();
        }
    }
    events.clear();
    dispatching = false;
}

void AnimationState::Apply(Skeleton& skeleton) {
    if (&skeleton.Data() != data.get()) {
        if (!warnedForeignSkeleton)
            Log::Warning(data->Source + ": AnimationState::Apply: the skeleton uses other data (" +
                         skeleton.Data().Source + "); not applied");
        warnedForeignSkeleton = true;
        return;
    }
    const size_t nb = data->Bones.size(), ns = data->Slots.size();
    for (Pose* p : {&base, &result, &own}) {
        p->Bones.resize(nb);
        p->Slots.resize(ns);
    }
    frameBones.assign(nb, 0u);
    frameSlots.assign(ns, 0u);
    std::span<Skeleton::Bone> bones = skeleton.Bones();
    std::span<Skeleton::Slot> slots = skeleton.Slots();

    for (Track& t : tracks) {
        t.lastBones.resize(nb, 0u);
        t.lastSlots.resize(ns, 0u);
        chain.clear();
        for (const TrackEntry* e = t.current.get(); e; e = e->MixingFrom()) {
            chain.push_back(e);
            if (e->MixAlpha() >= 1) break;  // older entries no longer show
        }
        chainBones.assign(nb, 0u);
        chainSlots.assign(ns, 0u);
        for (const TrackEntry* e : chain) Touch(e->GetAnimation(), chainBones, chainSlots);

        // Base: what lower tracks set this frame, else the setup pose. Properties the
        // track keyed last time but no longer does get the base once, so a finished
        // fade lands exactly on it.
        bool any = false;
        for (size_t i = 0; i < nb; ++i) {
            BonePose& b = base.Bones[i];
            const Skeleton::Bone& now = bones[i];
            const unsigned below = frameBones[i];
            // `now` already holds what lower tracks wrote this frame, and `below` says which
            // properties those are; the rest must come from the setup pose, not from last frame's
            // leftovers.
            b = data->Bones[i].Setup;
            if (below & MaskBit(TimelineKind::Rotate)) b.Rotation = now.Rotation;
            if (below & MaskBit(TimelineKind::Translate)) b.X = now.X, b.Y = now.Y;
            if (below & MaskBit(TimelineKind::Scale)) b.ScaleX = now.ScaleX, b.ScaleY = now.ScaleY;
            any |= (chainBones[i] | t.lastBones[i]) != 0;
        }
        for (size_t i = 0; i < ns; ++i) {
            SlotPose& s = base.Slots[i];
            const unsigned below = frameSlots[i];
            s = data->Slots[i].Setup;
            if (below & MaskBit(TimelineKind::Color)) s.Color = slots[i].Color;
            if (below & MaskBit(TimelineKind::Attachment)) s.Attachment = slots[i].Attachment;
            any |= (chainSlots[i] | t.lastSlots[i]) != 0;
        }
        if (!any) continue;

        result = base;
        if (!chain.empty() && chain.back()->GetAnimation())
            chain.back()->GetAnimation()->Apply(*data, chain.back()->AnimationTime(), result);
        // The chain runs from newest to oldest. The oldest was laid down at full weight above, and
        // each newer one is blended over it: for a chain of three, k - 1 runs 1, 0.
        for (size_t k = chain.size(); k-- > 1;) {
            const TrackEntry* e = chain[k - 1];
            // Properties this entry does not key fade towards the base.
            own = base;
            if (e->GetAnimation()) e->GetAnimation()->Apply(*data, e->AnimationTime(), own);
            Blend(result, own, e->MixAlpha());
        }

        for (size_t i = 0; i < nb; ++i) {
            // A bit found only in lastBones writes the base this once, and the swap at the end
            // drops it. Bits in neither mask leave the bone's value alone.
            const unsigned m = chainBones[i] | t.lastBones[i];
            const BonePose& p = result.Bones[i];
            Skeleton::Bone& b = bones[i];
            if (m & MaskBit(TimelineKind::Rotate)) b.Rotation = p.Rotation;
            if (m & MaskBit(TimelineKind::Translate)) b.X = p.X, b.Y = p.Y;
            if (m & MaskBit(TimelineKind::Scale)) b.ScaleX = p.ScaleX, b.ScaleY = p.ScaleY;
            // Tells the higher tracks that this value is now part of their base.
            frameBones[i] |= m;
        }
        for (size_t i = 0; i < ns; ++i) {
            const unsigned m = chainSlots[i] | t.lastSlots[i];
            if (m & MaskBit(TimelineKind::Color)) slots[i].Color = result.Slots[i].Color;
            if (m & MaskBit(TimelineKind::Attachment)) slots[i].Attachment = result.Slots[i].Attachment;
            frameSlots[i] |= m;
        }
        t.lastBones.swap(chainBones);
        t.lastSlots.swap(chainSlots);
    }
}

}  // namespace engine
