#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

static_assert(std::atomic<double>::is_always_lock_free, "voice positions are published without locks");
static_assert(std::atomic<int64_t>::is_always_lock_free, "the frame count is published without locks");

// Four floats at a time with the compiler's vector types: -O2 does not vectorise
// loops of unknown length, and these loops are the whole cost of the mix.
typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));

inline Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// Pitch 1 from a whole frame: a straight scaled add.
void AddStereo(float* __restrict out, const float* __restrict in, int frames, float volume) {
    const int n = 2 * frames;
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        Store4(out + j, Load4(out + j) + Load4(in + j) * volume);
        Store4(out + j + 4, Load4(out + j + 4) + Load4(in + j + 4) * volume);
    }
    for (; j < n; ++j) out[j] += in[j] * volume;
}

void AddMono(float* __restrict out, const float* __restrict in, int frames, float volume) {
    int j = 0;
    for (; j + 4 <= frames; j += 4) {
        const Float4 m = Load4(in + j) * volume;
        const Float4 lo = __builtin_shuffle(m, Int4{0, 0, 1, 1});
        const Float4 hi = __builtin_shuffle(m, Int4{2, 2, 3, 3});
        Store4(out + 2 * j, Load4(out + 2 * j) + lo);
        Store4(out + 2 * j + 4, Load4(out + 2 * j + 4) + hi);
    }
    for (; j < frames; ++j) {
        const float x = in[j] * volume;
        out[2 * j] += x;
        out[2 * j + 1] += x;
    }
}

// Linear interpolation where frame i + 1 exists for every frame read.
// Positions are start + j * pitch rather than a running sum: no chain from frame to frame.
double InterpolateStereo(float* __restrict out, const float* __restrict d, double start, double pitch, int n, float volume) {
    for (int j = 0; j < n; ++j) {
        const double pos = start + double(j) * pitch;
        const int64_t i = int64_t(pos);
        const float f = float(pos - double(i));
        const float* s = d + 2 * i;
        out[2 * j] += (s[0] + (s[2] - s[0]) * f) * volume;
        out[2 * j + 1] += (s[1] + (s[3] - s[1]) * f) * volume;
    }
    return start + double(n) * pitch;
}
double InterpolateMono(float* __restrict out, const float* __restrict d, double start, double pitch, int n, float volume) {
    for (int j = 0; j < n; ++j) {
        const double pos = start + double(j) * pitch;
        const int64_t i = int64_t(pos);
        const float f = float(pos - double(i));
        const float x = (d[i] + (d[i + 1] - d[i]) * f) * volume;
        out[2 * j] += x;
        out[2 * j + 1] += x;
    }
    return start + double(n) * pitch;
}

// The limiter: only what would pass full scale is touched.
void Limit(float* out, int n) {
    const Float4 hi = {1.0f, 1.0f, 1.0f, 1.0f}, lo = -hi;
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        Float4 v = Load4(out + j);
        v = v > hi ? hi : v;
        v = v < lo ? lo : v;
        Store4(out + j, v);
    }
    for (; j < n; ++j) out[j] = std::clamp(out[j], -1.0f, 1.0f);
}

}  // namespace

Mixer::Mixer(int voiceCount, int commandCapacity)
    : queue(size_t(std::max(commandCapacity, 16))),
      voices(size_t(std::max(voiceCount, 1))),
      published(voices.size()) {
    pending.reserve(queue.Capacity());
    active.reserve(voices.size());
}

bool Mixer::Push(const AudioCommand& command) { return queue.Push(command); }

void Mixer::Drain(int64_t now) {
    AudioCommand c;
    // Leaves commands in the queue rather than grow the waiting list.
    while (pending.size() < pending.capacity() && queue.Pop(c)) {
        const Pending p{std::max(c.sample, now), c};
        const auto at = std::lower_bound(pending.begin(), pending.end(), p, [](const Pending& a, const Pending& b) {
            return a.at > b.at || (a.at == b.at && a.command.seq > b.command.seq);
        });
        pending.insert(at, p);  // within capacity: no allocation
    }
}

void Mixer::Advance(Voice& v, double outputFrames) {
    if (v.state != VoicePlayState::Playing) return;
    v.position += outputFrames * double(v.pitch);
    if (v.position < double(v.frames)) return;
    if (v.loop && v.frames > 0) {
        v.position = std::fmod(v.position, double(v.frames));
    } else {
        v.state = VoicePlayState::Stopped;
        v.position = 0.0;
        activeDirty = true;
    }
    v.changed = true;
}

void Mixer::Apply(const AudioCommand& c, int64_t now) {
    if (c.voice >= voices.size()) return;
    Voice& v = voices[c.voice];
    const VoicePlayState before = v.state;
    const double late = (c.timed && c.sample < now) ? double(now - c.sample) : 0.0;
    switch (c.kind) {
        case AudioCommand::Kind::SetClip:
            if (c.clip == v.clip) break;
            v.clip = c.clip;
            v.data = c.clip ? c.clip->Samples().data() : nullptr;
            v.frames = c.clip ? c.clip->Frames() : 0;
            v.channels = c.clip ? c.clip->Channels() : 1;
            v.state = VoicePlayState::Stopped;  // a new clip stops the player, as on the main side
            v.position = 0.0;
            break;
        case AudioCommand::Kind::SetVolume: v.volume = float(c.value); break;
        case AudioCommand::Kind::SetPitch: v.pitch = float(c.value); break;
        case AudioCommand::Kind::SetLoop: v.loop = c.flag; break;
        case AudioCommand::Kind::SetMute: v.mute = c.flag; break;
        case AudioCommand::Kind::Play:
            v.position = 0.0;
            v.state = v.frames > 0 ? VoicePlayState::Playing : VoicePlayState::Stopped;
            Advance(v, late);
            break;
        case AudioCommand::Kind::Stop:
            v.state = VoicePlayState::Stopped;
            v.position = 0.0;
            break;
        case AudioCommand::Kind::Pause:
            if (v.state == VoicePlayState::Playing) v.state = VoicePlayState::Paused;
            break;
        case AudioCommand::Kind::Resume:
            if (v.state != VoicePlayState::Paused) break;
            v.state = VoicePlayState::Playing;
            Advance(v, late);
            break;
        case AudioCommand::Kind::SetPosition:
            v.position = std::clamp(c.value, 0.0, double(v.frames));
            Advance(v, late);  // also ends a non-looping voice set to its very end
            break;
        case AudioCommand::Kind::Release: v = Voice{}; break;
    }
    if (v.state != before) activeDirty = true;
    v.appliedSeq = c.seq;
    v.changed = true;
}

void Mixer::MixVoice(Voice& v, float* out, int n) {
    const int64_t F = v.frames;
    if (v.mute) {
        Advance(v, double(n));  // a muted voice keeps its place
        v.changed = true;
        return;
    }
    const float volume = v.volume;
    if (v.pitch == 1.0f && v.position == std::floor(v.position)) {
        int64_t i = int64_t(v.position);
        while (n > 0) {
            const int k = int(std::min<int64_t>(n, F - i));
            if (v.channels == 2) AddStereo(out, v.data + 2 * i, k, volume);
            else AddMono(out, v.data + i, k, volume);
            out += 2 * k;
            n -= k;
            i += k;
            if (i < F) continue;
            if (!v.loop) {
                v.state = VoicePlayState::Stopped;
                activeDirty = true;
                i = 0;
                break;
            }
            i = 0;
        }
        v.position = double(i);
        v.changed = true;
        return;
    }
    // Any other pitch or a fractional start: linear interpolation between neighbouring frames.
    const float* d = v.data;
    const double pitch = double(v.pitch);
    double pos = v.position;
    for (int j = 0; j < n; ++j) {
        // Most frames have both neighbours inside the clip: take them in runs without checks,
        // keeping two steps of margin against the rounding of the running position.
        if (pos < double(F - 1)) {
            const double room = double(F - 1) - pos;
            const double fit = pitch > 0.0 ? std::floor(room / pitch) - 1.0 : double(n);
            const int run = int(std::min(double(n - j), fit));
            if (run > 0) {
                pos = v.channels == 2 ? InterpolateStereo(out + 2 * j, d, pos, pitch, run, volume)
                                      : InterpolateMono(out + 2 * j, d, pos, pitch, run, volume);
                j += run - 1;
                continue;
            }
        }
        if (pos >= double(F)) {
            if (!v.loop) {
                v.state = VoicePlayState::Stopped;
                activeDirty = true;
                pos = 0.0;
                break;
            }
            pos = std::fmod(pos, double(F));
        }
        const int64_t i = int64_t(pos);
        const float f = float(pos - double(i));
        const int64_t next = i + 1 < F ? i + 1 : (v.loop ? 0 : -1);
        if (v.channels == 2) {
            const float l0 = d[2 * i], r0 = d[2 * i + 1];
            const float l1 = next >= 0 ? d[2 * next] : 0.0f, r1 = next >= 0 ? d[2 * next + 1] : 0.0f;
            out[2 * j] += (l0 + (l1 - l0) * f) * volume;
            out[2 * j + 1] += (r0 + (r1 - r0) * f) * volume;
        } else {
            const float s0 = d[i], s1 = next >= 0 ? d[next] : 0.0f;
            const float x = (s0 + (s1 - s0) * f) * volume;
            out[2 * j] += x;
            out[2 * j + 1] += x;
        }
        pos += pitch;
    }
    v.position = pos;
    v.changed = true;
}

void Mixer::RebuildActive() {
    active.clear();  // keeps its capacity
    for (size_t i = 0; i < voices.size(); ++i)
        if (voices[i].state == VoicePlayState::Playing) active.push_back(int(i));
    activeDirty = false;
}

void Mixer::Publish() {
    for (size_t i = 0; i < voices.size(); ++i) {
        Voice& v = voices[i];
        if (!v.changed) continue;
        VoiceState& p = published[i];
        p.state.store(v.state, std::memory_order_relaxed);
        p.position.store(v.position, std::memory_order_relaxed);
        p.appliedSeq.store(v.appliedSeq, std::memory_order_release);  // last: a reader that sees it sees the rest
        v.changed = false;
    }
    activeCount.store(int(active.size()), std::memory_order_relaxed);
}

void Mixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
    const int64_t start = renderPos;
    const int64_t end = start + frames;
    int64_t pos = start;
    Drain(pos);
    if (activeDirty) RebuildActive();
    while (pos < end) {
        while (!pending.empty() && pending.back().at <= pos) {
            Apply(pending.back().command, pos);
            pending.pop_back();
        }
        if (activeDirty) RebuildActive();
        const int64_t next = pending.empty() ? end : std::min(end, pending.back().at);
        const int n = int(next - pos);
        float* segment = out + 2 * (pos - start);
        for (const int index : active) MixVoice(voices[size_t(index)], segment, n);
        if (activeDirty) RebuildActive();
        pos = next;
    }
    Limit(out, 2 * frames);
    renderPos = end;
    Publish();
    framesRendered.store(end, std::memory_order_release);
}

}  // namespace engine
