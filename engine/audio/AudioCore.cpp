/*
 * Lends out mixer voices and sends numbered commands to the mixer, keeping clips alive while the
 * mixer may still read them. Commands draw their numbers from one counter, and a voice's
 * appliedSeq reaching a number is the sign that its command is done. Sweep relies on that to free
 * voices and drop clips; it runs whenever a voice is acquired or released.
 */
#include "engine/audio/AudioCore.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

AudioCore::AudioCore(int voices, int commandCapacity, int latency)
    : mixer(voices, commandCapacity), latencyFrames(latency) {
    // Handed out lowest first, so a run is repeatable.
    for (int v = mixer.VoiceCount() - 1; v >= 0; --v) freeVoices.push_back(v);
}

bool AudioCore::Applied(int voice, uint64_t seq) const {
    return mixer.State(voice).appliedSeq.load(std::memory_order_acquire) >= seq;
}

int AudioCore::AcquireVoice() {
    Sweep();
    if (freeVoices.empty()) return -1;
    const int v = freeVoices.back();
    freeVoices.pop_back();
    return v;
}

// The number is written into `c` even when the push fails. Inside a stamp, true means held until
// EndStamp, not yet queued.
bool AudioCore::Send(AudioCommand& c) {
    c.seq = nextSeq++;
    if (stampDepth > 0) {
        held.push_back(c);
        return true;
    }
    if (mixer.Push(c)) {
        queueFull = false;
        return true;
    }
    if (!queueFull) Log::Error("audio: the command queue is full (the mixer is not running?); player commands are dropped");
    queueFull = true;
    ++dropped;
    return false;
}

uint64_t AudioCore::BeginStamp() {
    // Nested calls share the outermost number. With nextSeq at 7, the stamp is 7 and two held
    // commands get 8 and 9, yet the Stamp command is pushed after them.
    if (stampDepth++ == 0) openStamp = nextSeq++;
    return openStamp;
}

void AudioCore::EndStamp() {
    if (stampDepth == 0 || --stampDepth > 0) return;
    held.push_back({.kind = AudioCommand::Kind::Stamp, .seq = openStamp});
    openStamp = 0;
    if (mixer.Push(held.data(), held.size())) {
        queueFull = false;
    } else {
        if (!queueFull) Log::Error("audio: the command queue is full (the mixer is not running?); player commands are dropped");
        queueFull = true;
    }
    held.clear();
}

void AudioCore::ReleaseVoice(int voice, std::shared_ptr<const AudioClip> clip, int64_t lastSample) {
    // Here seq 0 means the Release is not sent yet; Sweep gives its number to this entry and to
    // the voice's waiting clips.
    releasing.push_back({voice, lastSample, 0});
    if (clip) retired.push_back({std::move(clip), voice, 0});
    Sweep();
}

void AudioCore::Retire(std::shared_ptr<const AudioClip> clip, int voice, uint64_t seq) {
    if (clip) retired.push_back({std::move(clip), voice, seq});
}

void AudioCore::Sweep() {
    for (Releasing& r : releasing) {
        if (r.seq != 0) continue;
        // The voice's last commands may still wait for their sample; Release queues behind them.
        AudioCommand c{.kind = AudioCommand::Kind::Release, .voice = uint32_t(r.voice), .sample = r.lastSample};
        // On a full queue the entry keeps seq 0, so a later Sweep tries again.
        if (!Send(c)) break;
        r.seq = c.seq;
        for (Retired& t : retired)
            if (t.voice == r.voice && t.seq == 0) t.seq = c.seq;
    }
    std::erase_if(retired, [&](const Retired& t) {
        if (t.seq == 0 || !Applied(t.voice, t.seq)) return false;
        // A tail or a fade of the voice may still read the clip after the command that let go of it.
        const VoiceState& s = mixer.State(t.voice);
        // Applied's acquire load runs first, so these relaxed loads cannot move ahead of it.
        const AudioClip* c = t.clip.get();
        return s.ringing[0].load(std::memory_order_relaxed) != c && s.ringing[1].load(std::memory_order_relaxed) != c;
    });
    std::erase_if(releasing, [&](const Releasing& r) {
        if (r.seq == 0 || !Applied(r.voice, r.seq)) return false;
        freeVoices.push_back(r.voice);
        return true;
    });
}

}  // namespace engine
