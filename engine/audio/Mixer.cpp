#include "engine/audio/Mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>  // the AVX2 path for int16 clips
#endif

#include "engine/audio/AudioClip.h"
#include "engine/audio/SampleLanes.h"

namespace engine {
namespace {

static_assert(std::atomic<double>::is_always_lock_free, "voice positions are published without locks");
static_assert(std::atomic<int64_t>::is_always_lock_free, "the frame count is published without locks");

// Voice positions and pitches in fixed point: whole frames in the high 32 bits, the fraction in the low 32.
constexpr int kFractionBits = 32;
constexpr uint64_t kOneFrame = uint64_t(1) << kFractionBits;
constexpr uint64_t kFractionMask = kOneFrame - 1;
constexpr double kFixedOne = double(kOneFrame);
constexpr double kMaxPitch = 1024.0;
__extension__ typedef unsigned __int128 Uint128;  // lateness x pitch, which may pass 64 bits

static_assert(AudioClip::kMaxFrames < (int64_t(1) << 30),
              "whole frames fit an int lane, and a position plus a block at the top pitch fits 64 bits");

inline uint64_t ToFixed(double frames) { return uint64_t(std::llround(frames * kFixedOne)); }
inline int64_t Whole(uint64_t pos) { return int64_t(pos >> kFractionBits); }
// The fraction's top 31 bits fit a signed lane, which is what the vector conversion takes.
inline float Fraction(uint64_t pos) { return float(int32_t(uint32_t(pos & kFractionMask) >> 1)) * 0x1p-31f; }

// Four floats at a time (SampleLanes.h). Clips come as floats or as int16 (AudioClip.h); every loop
// below is written once for both.
using namespace lanes;
typedef uint32_t Uint4 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));

constexpr float kPcm16Scale = ClipSamples::kPcm16Scale;
inline float At(const float* d, int64_t i) { return d[i]; }
inline float At(const int16_t* d, int64_t i) { return Widen(d[i]); }

// Two frames' pairs of neighbours: a[0] a[1] b[0] b[1].
inline Float4 Load2x2(const float* a, const float* b) {
    Float2 x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return __builtin_shufflevector(x, y, 0, 1, 2, 3);
}
// Four mono frames' samples (lo) and their right neighbours (hi).
inline void Neighbours(const float* a, const float* b, const float* c, const float* e, Float4& lo, Float4& hi) {
    const Float4 ab = Load2x2(a, b), ce = Load2x2(c, e);
    lo = __builtin_shufflevector(ab, ce, 0, 2, 4, 6);
    hi = __builtin_shufflevector(ab, ce, 1, 3, 5, 7);
}
// For int16, each frame's pair is one 32-bit lane (the sample low, its neighbour high): shifts
// sign-extend each half in place.
static_assert(std::endian::native == std::endian::little, "a pair of int16 read as one lane puts the first low");
inline void Neighbours(const int16_t* a, const int16_t* b, const int16_t* c, const int16_t* e, Float4& lo, Float4& hi) {
    const auto pair = [](const int16_t* p) {
        int32_t x;
        std::memcpy(&x, p, sizeof x);
        return x;
    };
    const Int4 v = {pair(a), pair(b), pair(c), pair(e)};
    lo = __builtin_convertvector(Int4(Uint4(v) << 16) >> 16, Float4) * kPcm16Scale;
    hi = __builtin_convertvector(v >> 16, Float4) * kPcm16Scale;
}

// Clips are read this many bytes ahead of use. The hardware's prefetcher does not
// follow a pitched voice's reads (a small load every 1 to 2 frames, overlapping):
// asked, the clip streams in as fast as at pitch 1.
constexpr int kAheadBytes = 2048;
template <typename T>
inline void Prefetch(const T* p) {
    __builtin_prefetch(reinterpret_cast<const char*>(p) + kAheadBytes);
}

// Pitch 1 from a whole frame: a straight scaled add.
template <typename T>
void AddStereo(float* __restrict out, const T* __restrict in, int frames, float volume) {
    const int n = 2 * frames;
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        Prefetch(in + j);
        Float4 a, b;
        Load8(in + j, a, b);
        Store4(out + j, Load4(out + j) + a * volume);
        Store4(out + j + 4, Load4(out + j + 4) + b * volume);
    }
    for (; j < n; ++j) out[j] += At(in, j) * volume;
}

template <typename T>
void AddMono(float* __restrict out, const T* __restrict in, int frames, float volume) {
    int j = 0;
    for (; j + 8 <= frames; j += 8) {
        Prefetch(in + j);
        Float4 a, b;
        Load8(in + j, a, b);
        a *= volume;
        b *= volume;
        AddToBothSides(out + 2 * j, a);
        AddToBothSides(out + 2 * j + 8, b);
    }
    for (; j < frames; ++j) {
        const float x = At(in, j) * volume;
        out[2 * j] += x;
        out[2 * j + 1] += x;
    }
}

// Pitched voices, four frames at a time.

// The fractions of four positions, as Fraction gives them, from their low 32 bits. Those
// step in 32-bit lanes (they wrap as the positions' low halves do), the whole frames in
// scalars: the loads then need nothing from the vector lanes.
inline Float4 Fractions(Uint4 lows) { return __builtin_convertvector(Int4(lows >> 1), Float4) * 0x1p-31f; }
inline Uint4 Lows(uint64_t pos, uint64_t step) {
    const uint32_t p = uint32_t(pos), s = uint32_t(step);
    return Uint4{p, p + s, p + 2 * s, p + 3 * s};
}

#if defined(__x86_64__)
typedef float Float8 __attribute__((vector_size(32)));
typedef int Int8 __attribute__((vector_size(32)));
typedef uint32_t Uint8 __attribute__((vector_size(32)));

// InterpolateStereo's loop in 8-float lanes where the processor has them (AVX2): the same
// subtractions, products and sums per sample, so the same bits, in fewer instructions.
// Returns the frames it did (a multiple of 8).
__attribute__((target("avx2"))) int InterpolateStereoWide(float* __restrict out, const float* __restrict d, uint64_t pos, uint64_t step,
                                                          int n, float volume) {
    const uint32_t p = uint32_t(pos), s = uint32_t(step);
    Uint8 lows = Uint8{p, p + s, p + 2 * s, p + 3 * s, p + 4 * s, p + 5 * s, p + 6 * s, p + 7 * s};
    const Uint8 lows8 = Uint8{} + uint32_t(8 * step);
    int j = 0;
    for (; j + 8 <= n; j += 8, lows += lows8, pos += 8 * step) {
        const Float8 f = __builtin_convertvector(Int8(lows >> 1), Float8) * 0x1p-31f;
        Prefetch(d + 2 * Whole(pos));
        for (int h = 0; h < 2; ++h) {
            const uint64_t at = pos + uint64_t(4 * h) * step;
            const Float4 a = Load4(d + 2 * Whole(at)), b = Load4(d + 2 * Whole(at + step));
            const Float4 c = Load4(d + 2 * Whole(at + 2 * step)), e = Load4(d + 2 * Whole(at + 3 * step));
            const Float8 ac = __builtin_shufflevector(a, c, 0, 1, 2, 3, 4, 5, 6, 7), be = __builtin_shufflevector(b, e, 0, 1, 2, 3, 4, 5, 6, 7);
            const Float8 lo = __builtin_shufflevector(ac, be, 0, 1, 8, 9, 4, 5, 12, 13);
            const Float8 hi = __builtin_shufflevector(ac, be, 2, 3, 10, 11, 6, 7, 14, 15);
            const Float8 fh = h == 0 ? __builtin_shufflevector(f, f, 0, 0, 1, 1, 2, 2, 3, 3) : __builtin_shufflevector(f, f, 4, 4, 5, 5, 6, 6, 7, 7);
            Float8 o;
            std::memcpy(&o, out + 2 * j + 8 * h, sizeof o);
            o += (lo + (hi - lo) * fh) * volume;
            std::memcpy(out + 2 * j + 8 * h, &o, sizeof o);
        }
    }
    return j;
}
// The same for int16 clips. Each frame's neighbours are 8 bytes (L0 R0 L1 R1); four frames'
// are put side by side, their first and second halves split apart, and each half widened to 8
// floats at once: lo (L0 R0 of the four) and hi (L1 R1), as the float loop has them.
__attribute__((target("avx2"))) int InterpolateStereoWide(float* __restrict out, const int16_t* __restrict d, uint64_t pos,
                                                          uint64_t step, int n, float volume) {
    const auto pairs = [d](uint64_t at) {
        int64_t x;
        std::memcpy(&x, d + 2 * Whole(at), sizeof x);
        return x;
    };
    const __m256 scale = _mm256_set1_ps(kPcm16Scale), gain = _mm256_set1_ps(volume);
    const uint32_t p = uint32_t(pos), s = uint32_t(step);
    __m256i lows = _mm256_setr_epi32(int(p), int(p + s), int(p + 2 * s), int(p + 3 * s), int(p + 4 * s), int(p + 5 * s),
                                     int(p + 6 * s), int(p + 7 * s));
    const __m256i lows8 = _mm256_set1_epi32(int(uint32_t(8 * step)));
    const __m256i firsts = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), lasts = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    int j = 0;
    for (; j + 8 <= n; j += 8, lows = _mm256_add_epi32(lows, lows8), pos += 8 * step) {
        const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(lows, 1)), _mm256_set1_ps(0x1p-31f));
        Prefetch(d + 2 * Whole(pos));
        for (int h = 0; h < 2; ++h) {
            const uint64_t at = pos + uint64_t(4 * h) * step;
            const __m128 ab = _mm_castsi128_ps(_mm_set_epi64x(pairs(at + step), pairs(at)));
            const __m128 ce = _mm_castsi128_ps(_mm_set_epi64x(pairs(at + 3 * step), pairs(at + 2 * step)));
            const __m128i first = _mm_castps_si128(_mm_shuffle_ps(ab, ce, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i second = _mm_castps_si128(_mm_shuffle_ps(ab, ce, _MM_SHUFFLE(3, 1, 3, 1)));
            const __m256 lo = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(first)), scale);
            const __m256 hi = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(second)), scale);
            const __m256 fh = _mm256_permutevar8x32_ps(f, h == 0 ? firsts : lasts);
            float* o = out + 2 * j + 8 * h;
            const __m256 x = _mm256_mul_ps(_mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), fh)), gain);
            _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), x));
        }
    }
    return j;
}
// InterpolateMono's loop in 8-float lanes (AVX2). A frame and its neighbour are one 64-bit
// lane (floats) or one 32-bit lane (int16); eight frames are put side by side and split into
// the frames (lo) and their neighbours (hi), in order.
// Each lane built in registers (a load, then inserts): an array stored and read back as one
// vector would stall on the store forwarding. (Lambdas would not take the target.)
template <typename P, typename T>
inline P Bits(const T* p) {
    P x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
__attribute__((target("avx2"))) inline __m128i Two(const float* a, const float* b) {
    return _mm_insert_epi64(_mm_cvtsi64_si128(Bits<int64_t>(a)), Bits<int64_t>(b), 1);
}
__attribute__((target("avx2"))) inline __m128i Four(const int16_t* a, const int16_t* b, const int16_t* c, const int16_t* e) {
    __m128i v = _mm_cvtsi32_si128(Bits<int32_t>(a));
    v = _mm_insert_epi32(v, Bits<int32_t>(b), 1);
    v = _mm_insert_epi32(v, Bits<int32_t>(c), 2);
    return _mm_insert_epi32(v, Bits<int32_t>(e), 3);
}
__attribute__((target("avx2"))) inline void MonoNeighbours8(const float* d, uint64_t pos, uint64_t step, __m256& lo, __m256& hi) {
    const auto at = [d, pos, step](int k) { return d + Whole(pos + uint64_t(k) * step); };
    // 64-bit lanes: frames 0 1 | 4 5 and 2 3 | 6 7, so that the in-lane shuffles give 0..7 in order.
    const __m256 a = _mm256_castsi256_ps(_mm256_set_m128i(Two(at(4), at(5)), Two(at(0), at(1))));
    const __m256 b = _mm256_castsi256_ps(_mm256_set_m128i(Two(at(6), at(7)), Two(at(2), at(3))));
    lo = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    hi = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
}
__attribute__((target("avx2"))) inline void MonoNeighbours8(const int16_t* d, uint64_t pos, uint64_t step, __m256& lo, __m256& hi) {
    const auto at = [d, pos, step](int k) { return d + Whole(pos + uint64_t(k) * step); };
    const __m256i v = _mm256_set_m128i(Four(at(4), at(5), at(6), at(7)), Four(at(0), at(1), at(2), at(3)));
    const __m256 scale = _mm256_set1_ps(kPcm16Scale);
    lo = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16)), scale);
    hi = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srai_epi32(v, 16)), scale);
}
// Returns the frames it did (a multiple of 8).
template <typename T>
__attribute__((target("avx2"))) int InterpolateMonoWide(float* __restrict out, const T* __restrict d, uint64_t pos, uint64_t step,
                                                        int n, float volume) {
    const uint32_t p = uint32_t(pos), s = uint32_t(step);
    __m256i lows = _mm256_setr_epi32(int(p), int(p + s), int(p + 2 * s), int(p + 3 * s), int(p + 4 * s), int(p + 5 * s),
                                     int(p + 6 * s), int(p + 7 * s));
    const __m256i lows8 = _mm256_set1_epi32(int(uint32_t(8 * step)));
    const __m256i firsts = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), lasts = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    const __m256 gain = _mm256_set1_ps(volume);
    int j = 0;
    for (; j + 8 <= n; j += 8, lows = _mm256_add_epi32(lows, lows8), pos += 8 * step) {
        const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(lows, 1)), _mm256_set1_ps(0x1p-31f));
        Prefetch(d + Whole(pos));
        __m256 lo, hi;
        MonoNeighbours8(d, pos, step, lo, hi);
        const __m256 x = _mm256_mul_ps(_mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), f)), gain);
        float* o = out + 2 * j;
        _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), _mm256_permutevar8x32_ps(x, firsts)));
        _mm256_storeu_ps(o + 8, _mm256_add_ps(_mm256_loadu_ps(o + 8), _mm256_permutevar8x32_ps(x, lasts)));
    }
    return j;
}
const bool kWide = __builtin_cpu_supports("avx2");
#endif

// Linear interpolation where frame i + 1 exists for every frame read. Frame j is at pos + j * step,
// exactly: the sums are of whole numbers, so nothing drifts however long the run.
template <typename T>
void InterpolateStereo(float* __restrict out, const T* __restrict d, uint64_t pos, uint64_t step, int n, float volume) {
    int j = 0;
#if defined(__x86_64__)
    if (kWide) {
        j = InterpolateStereoWide(out, d, pos, step, n, volume);
        pos += uint64_t(j) * step;
    }
#endif
    Uint4 lows = Lows(pos, step);
    const Uint4 lows4 = Uint4{} + uint32_t(4 * step);
    for (; j + 4 <= n; j += 4, lows += lows4, pos += 4 * step) {
        const Float4 f = Fractions(lows);
        // Each frame's two neighbours are four adjacent samples: L0 R0 L1 R1.
        const T* f0 = d + 2 * Whole(pos);
        Prefetch(f0);
        const Float4 a = Load4(f0), b = Load4(d + 2 * Whole(pos + step));
        const Float4 c = Load4(d + 2 * Whole(pos + 2 * step)), e = Load4(d + 2 * Whole(pos + 3 * step));
        const Float4 lo01 = __builtin_shufflevector(a, b, 0, 1, 4, 5), hi01 = __builtin_shufflevector(a, b, 2, 3, 6, 7);
        const Float4 lo23 = __builtin_shufflevector(c, e, 0, 1, 4, 5), hi23 = __builtin_shufflevector(c, e, 2, 3, 6, 7);
        const Float4 f01 = __builtin_shufflevector(f, f, 0, 0, 1, 1), f23 = __builtin_shufflevector(f, f, 2, 2, 3, 3);
        Store4(out + 2 * j, Load4(out + 2 * j) + (lo01 + (hi01 - lo01) * f01) * volume);
        Store4(out + 2 * j + 4, Load4(out + 2 * j + 4) + (lo23 + (hi23 - lo23) * f23) * volume);
    }
    for (; j < n; ++j, pos += step) {
        const T* s = d + 2 * Whole(pos);
        const float f = Fraction(pos);
        const float l0 = At(s, 0), r0 = At(s, 1), l1 = At(s, 2), r1 = At(s, 3);
        out[2 * j] += (l0 + (l1 - l0) * f) * volume;
        out[2 * j + 1] += (r0 + (r1 - r0) * f) * volume;
    }
}
template <typename T>
void InterpolateMono(float* __restrict out, const T* __restrict d, uint64_t pos, uint64_t step, int n, float volume) {
    int j = 0;
#if defined(__x86_64__)
    if (kWide) {
        j = InterpolateMonoWide(out, d, pos, step, n, volume);
        pos += uint64_t(j) * step;
    }
#endif
    Uint4 lows = Lows(pos, step);
    const Uint4 lows4 = Uint4{} + uint32_t(4 * step);
    for (; j + 4 <= n; j += 4, lows += lows4, pos += 4 * step) {
        const T* f0 = d + Whole(pos);
        Prefetch(f0);
        Float4 lo, hi;
        Neighbours(f0, d + Whole(pos + step), d + Whole(pos + 2 * step), d + Whole(pos + 3 * step), lo, hi);
        const Float4 x = (lo + (hi - lo) * Fractions(lows)) * volume;
        Store4(out + 2 * j, Load4(out + 2 * j) + __builtin_shufflevector(x, x, 0, 0, 1, 1));
        Store4(out + 2 * j + 4, Load4(out + 2 * j + 4) + __builtin_shufflevector(x, x, 2, 2, 3, 3));
    }
    for (; j < n; ++j, pos += step) {
        const T* s = d + Whole(pos);
        const float s0 = At(s, 0), s1 = At(s, 1);
        const float x = (s0 + (s1 - s0) * Fraction(pos)) * volume;
        out[2 * j] += x;
        out[2 * j + 1] += x;
    }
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
    scratch.resize(2 * size_t(kRampFrames));
}

bool Mixer::Push(const AudioCommand& command) { return queue.Push(command); }
bool Mixer::Push(const AudioCommand* commands, size_t count) { return queue.Push(commands, count); }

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

void Mixer::Advance(Voice& v, int64_t outputFrames) {
    if (v.state != VoicePlayState::Playing) return;
    const uint64_t end = uint64_t(v.frames) << kFractionBits;
    const Uint128 to = Uint128(v.position) + Uint128(uint64_t(outputFrames)) * v.step;
    if (to < end) {
        v.position = uint64_t(to);
        return;
    }
    if (v.loop && v.frames > 0) {
        v.position = uint64_t(to % end);
    } else {
        v.state = VoicePlayState::Stopped;
        v.position = 0;
        activeDirty = true;
    }
    v.changed = true;
}

void Mixer::SetGainTarget(Voice& v) {
    const float target = v.mute ? 0.0f : v.volume;
    // A pass on its first sample has not been heard yet: a gain set with its start is its gain from the start.
    const bool heard = (v.state == VoicePlayState::Playing && v.position > 0) || (v.tail.clip && !v.tail.fixedGain);
    if (!heard) {  // nothing sounds at this gain: no ramp needed
        v.gain = target;
        v.rampLeft = 0;
        return;
    }
    if (v.rampLeft == 0 && v.gain == target) return;
    v.rampFrom = v.gain;
    v.rampDone = 0;
    v.rampLeft = kRampFrames;
}

void Mixer::Cut(Voice& v, int64_t now, bool release) {
    if (v.state != VoicePlayState::Playing || v.position == 0 || !v.data) return;  // at a pass's start nothing is cut
    // Music with a tail rings: stopped for good, it is released, and what its pass before left ringing goes on.
    release = release && v.clip && v.clip->TailFrames() > 0;
    v.cut = Ring{.clip = v.clip, .data = v.data, .frames = v.frames, .channels = v.channels, .position = v.position,
                 .loop = v.loop, .fixedGain = true, .gain = v.gain, .fadeLeft = release ? kReleaseFrames : kRampFrames,
                 .fadeFrames = release ? kReleaseFrames : kRampFrames, .releasedAt = release ? now : -1};
    if (v.tail.clip) {
        if (v.tail.fadeLeft < 0) {
            if (release) v.tail.releasedAt = now;
            else v.tail.fadeLeft = kRampFrames;
        }
        if (!v.tail.fixedGain) v.tail.gain = v.gain;
        v.tail.fixedGain = true;
    }
    activeDirty = true;
}

void Mixer::Restarted(Voice& v, int64_t now) {
    if (v.cut.clip && v.cut.releasedAt == now) {
        v.cut.fadeLeft = v.cut.fadeFrames = kRampFrames;
        v.cut.releasedAt = -1;
    }
    if (v.tail.clip && v.tail.releasedAt == now) {
        if (v.tail.fadeLeft < 0) v.tail.fadeLeft = kRampFrames;
        v.tail.releasedAt = -1;
    }
}

void Mixer::PassEnded(Voice& v) {
    const uint64_t end = uint64_t(v.frames) << kFractionBits;
    const uint64_t over = v.position - end;  // how far past the end the next output frame reads
    if (v.clip && v.clip->TailFrames() > 0) {
        const ClipSamples tail = v.clip->Tail();
        v.tail = Ring{.clip = v.clip, .data = {tail.Floats(), tail.Pcm16()}, .frames = v.clip->TailFrames(), .channels = v.channels, .position = over};
    }
    if (v.loop) {
        v.position = over % end;
    } else {
        v.state = VoicePlayState::Stopped;
        v.position = 0;
        activeDirty = true;
    }
    v.changed = true;
}

void Mixer::NoteLate(int64_t frames) {
    lateStarts.fetch_add(1, std::memory_order_relaxed);
    lateness.Push(frames);  // full: the count still tells
}

void Mixer::Apply(const AudioCommand& c, int64_t now) {
    if (c.kind == AudioCommand::Kind::Stamp) {
        stamps.Push({c.seq, now});  // full: dropped, never waited for
        return;
    }
    if (c.voice >= voices.size()) return;
    Voice& v = voices[c.voice];
    const VoicePlayState before = v.state;
    const int64_t late = (c.timed && c.sample != AudioCommand::kImmediate && c.sample < now) ? now - c.sample : 0;
    switch (c.kind) {
        case AudioCommand::Kind::SetClip:
            if (c.clip == v.clip) break;
            Cut(v, now, true);
            v.clip = c.clip;
            v.data = c.clip ? ClipData{c.clip->Samples().Floats(), c.clip->Samples().Pcm16()} : ClipData{};
            v.frames = c.clip ? c.clip->Frames() : 0;
            v.channels = c.clip ? c.clip->Channels() : 1;
            v.state = VoicePlayState::Stopped;  // a new clip stops the player, as on the main side
            v.position = 0;
            break;
        case AudioCommand::Kind::SetVolume:
            v.volume = float(c.value);
            SetGainTarget(v);
            break;
        case AudioCommand::Kind::SetPitch:
            // A float pitch, as the player holds it; never backwards. Every float pitch from 1/512 up is
            // exact in fixed point; slower ones round to the nearest 2^-32 frame per output frame.
            v.step = c.value > 0.0 ? ToFixed(double(float(std::min(c.value, kMaxPitch)))) : 0;
            break;
        case AudioCommand::Kind::SetLoop: v.loop = c.flag; break;
        case AudioCommand::Kind::SetMute:
            v.mute = c.flag;
            SetGainTarget(v);
            break;
        case AudioCommand::Kind::Play:
            Cut(v, now, false);
            Restarted(v, now);
            v.position = 0;
            v.state = v.frames > 0 ? VoicePlayState::Playing : VoicePlayState::Stopped;
            if (late > 0 && v.frames > 0) NoteLate(late);
            Advance(v, late);
            break;
        case AudioCommand::Kind::Stop:
            Cut(v, now, true);
            v.state = VoicePlayState::Stopped;
            v.position = 0;
            break;
        case AudioCommand::Kind::Pause:
            if (v.state != VoicePlayState::Playing) break;
            Cut(v, now, false);
            v.state = VoicePlayState::Paused;
            break;
        case AudioCommand::Kind::Resume:
            if (v.state != VoicePlayState::Paused) break;
            v.state = VoicePlayState::Playing;
            if (late > 0) NoteLate(late);
            Advance(v, late);
            break;
        case AudioCommand::Kind::SetPosition:
            v.position = c.value > 0.0 ? ToFixed(std::min(c.value, double(v.frames))) : 0;
            Advance(v, late);  // also ends a non-looping voice set to its very end
            break;
        case AudioCommand::Kind::Release: {
            // What still rings goes on at the gain it has, whoever takes the voice next.
            Cut(v, now, true);
            Ring tail = v.tail;
            if (tail.clip && !tail.fixedGain) {
                tail.fixedGain = true;
                tail.gain = v.gain;
            }
            const Ring cut = v.cut;
            v = Voice{};
            v.tail = tail;
            v.cut = cut;
            activeDirty = true;
            break;
        }
    }
    if (v.state != before) activeDirty = true;
    v.appliedSeq = c.seq;
    v.changed = true;
}

template <typename T>
void Mixer::MixRingOf(const Ring& r, const T* d, uint64_t step, float* out, int k, float gain) {
    const int ch = r.channels;
    if (r.fadeLeft < 0 && step == kOneFrame && (r.position & kFractionMask) == 0) {
        const int64_t i = Whole(r.position);
        if (ch == 2) AddStereo(out, d + 2 * i, k, gain);
        else AddMono(out, d + i, k, gain);
        return;
    }
    const uint64_t end = uint64_t(r.frames) << kFractionBits;
    uint64_t pos = r.position;
    for (int j = 0; j < k; ++j, pos += step) {
        if (r.loop) pos %= end;
        const int64_t i = Whole(pos);
        const float f = Fraction(pos);
        float g = gain;
        if (r.fadeLeft >= 0 && r.fadeFrames == kRampFrames) {
            g = gain * float(r.fadeLeft - j) / float(kRampFrames);
        } else if (r.fadeLeft >= 0) {
            const float u = float(r.fadeLeft - j) / float(r.fadeFrames);
            g = gain * u * u;  // a release falls as a sound dies away, quickly first
        }
        const int64_t after = i + 1 < r.frames ? i + 1 : (r.loop ? 0 : -1);
        const float l0 = At(d, i * ch), l1 = after >= 0 ? At(d, after * ch) : 0.0f;
        const float r0 = At(d, i * ch + ch - 1), r1 = after >= 0 ? At(d, after * ch + ch - 1) : 0.0f;
        out[2 * j] += (l0 + (l1 - l0) * f) * g;
        out[2 * j + 1] += (r0 + (r1 - r0) * f) * g;
    }
}

void Mixer::MixRing(Voice& v, Ring& r, float* out, int n, float voiceGain) {
    const float gain = r.fixedGain ? r.gain : voiceGain;
    const uint64_t step = v.step, end = uint64_t(r.frames) << kFractionBits;
    int k = n;
    if (step > 0 && !r.loop) k = int(std::min<uint64_t>(uint64_t(n), (end - std::min(end, r.position) + step - 1) / step));
    if (r.fadeLeft >= 0) k = std::min(k, r.fadeLeft);
    if (out && gain != 0.0f) {
        if (r.data.pcm16) MixRingOf(r, r.data.pcm16, step, out, k, gain);
        else MixRingOf(r, r.data.floats, step, out, k, gain);
    }
    r.position += uint64_t(k) * step;
    if (r.loop) r.position %= end;
    if (r.fadeLeft >= 0) r.fadeLeft -= k;
    if ((!r.loop && r.position >= end) || r.fadeLeft == 0) {
        r = Ring{};
        activeDirty = true;
        v.changed = true;
    }
}

void Mixer::MixBody(Voice& v, float* out, int n, float volume) {
    if (!out) {
        v.position += uint64_t(n) * v.step;  // silent: only the place moves
        return;
    }
    // The last frame's right neighbour: the loop's first frame, the tail's first, or silence.
    const bool toTail = !v.loop && v.clip && v.clip->TailFrames() > 0;
    if (v.data.pcm16) MixBodyOf(v, v.data.pcm16, v.loop ? v.data.pcm16 : toTail ? v.clip->Tail().Pcm16() : nullptr, out, n, volume);
    else MixBodyOf(v, v.data.floats, v.loop ? v.data.floats : toTail ? v.clip->Tail().Floats() : nullptr, out, n, volume);
}

template <typename T>
void Mixer::MixBodyOf(Voice& v, const T* d, const T* next, float* out, int n, float volume) {
    const uint64_t step = v.step;
    const int64_t F = v.frames;
    if (step == kOneFrame && (v.position & kFractionMask) == 0) {
        const int64_t i = Whole(v.position);
        if (v.channels == 2) AddStereo(out, d + 2 * i, n, volume);
        else AddMono(out, d + i, n, volume);
        v.position += uint64_t(n) << kFractionBits;
        return;
    }
    // Any other pitch or a fractional start: linear interpolation between neighbouring frames.
    const uint64_t last = uint64_t(F - 1) << kFractionBits;
    uint64_t pos = v.position;
    int j = 0;
    while (j < n) {
        if (pos < last) {
            // Every frame before the last has both neighbours inside the clip: one run, no checks.
            const uint64_t fit = step == 0 ? uint64_t(n) : (last - pos + step - 1) / step;
            const int run = int(std::min<uint64_t>(uint64_t(n - j), fit));
            if (v.channels == 2) InterpolateStereo(out + 2 * j, d, pos, step, run, volume);
            else InterpolateMono(out + 2 * j, d, pos, step, run, volume);
            pos += uint64_t(run) * step;
            j += run;
            continue;
        }
        const int64_t i = Whole(pos);
        const float f = Fraction(pos);
        if (v.channels == 2) {
            const float l0 = At(d, 2 * i), r0 = At(d, 2 * i + 1);
            const float l1 = next ? At(next, 0) : 0.0f, r1 = next ? At(next, 1) : 0.0f;
            out[2 * j] += (l0 + (l1 - l0) * f) * volume;
            out[2 * j + 1] += (r0 + (r1 - r0) * f) * volume;
        } else {
            const float s0 = At(d, i), s1 = next ? At(next, 0) : 0.0f;
            const float x = (s0 + (s1 - s0) * f) * volume;
            out[2 * j] += x;
            out[2 * j + 1] += x;
        }
        pos += step;
        ++j;
    }
    v.position = pos;
}

void Mixer::MixFollowing(Voice& v, float* out, int n, float gain) {
    int done = 0;
    while (done < n) {
        int k = n - done;
        bool ends = false;
        if (v.state == VoicePlayState::Playing && v.step > 0) {
            const uint64_t end = uint64_t(v.frames) << kFractionBits;
            const uint64_t toEnd = (end - v.position + v.step - 1) / v.step;  // a playing voice is before its end
            if (toEnd <= uint64_t(k)) {
                k = int(toEnd);
                ends = true;
            }
        }
        float* o = out ? out + 2 * done : nullptr;
        if (v.tail.clip && !v.tail.fixedGain) MixRing(v, v.tail, o, k, gain);
        if (v.state == VoicePlayState::Playing) MixBody(v, o, k, gain);
        done += k;
        if (ends) PassEnded(v);  // the new tail joins from the next frame on
    }
}

void Mixer::MixVoice(Voice& v, float* out, int n) {
    // Fades keep their own gain.
    if (v.cut.clip) MixRing(v, v.cut, out, n, 0.0f);
    if (v.tail.clip && v.tail.fixedGain) MixRing(v, v.tail, out, n, 0.0f);
    const float target = v.mute ? 0.0f : v.volume;
    int done = 0;
    while (done < n && v.rampLeft > 0) {
        const int k = std::min(n - done, v.rampLeft);
        std::fill(scratch.begin(), scratch.begin() + 2 * k, 0.0f);
        MixFollowing(v, scratch.data(), k, 1.0f);
        float g = v.gain;
        for (int j = 0; j < k; ++j) {
            g = v.rampFrom + (target - v.rampFrom) * (float(v.rampDone + j + 1) / float(kRampFrames));
            out[2 * (done + j)] += scratch[size_t(2 * j)] * g;
            out[2 * (done + j) + 1] += scratch[size_t(2 * j + 1)] * g;
        }
        v.rampDone += k;
        v.rampLeft -= k;
        v.gain = v.rampLeft == 0 ? target : g;
        done += k;
    }
    if (done < n) MixFollowing(v, v.gain != 0.0f ? out + 2 * done : nullptr, n - done, v.gain);
    v.changed = true;
}

void Mixer::RebuildActive() {
    active.clear();  // keeps its capacity
    playingCount = 0;
    for (size_t i = 0; i < voices.size(); ++i) {
        const Voice& v = voices[i];
        const bool playing = v.state == VoicePlayState::Playing;
        playingCount += playing;
        if (playing || v.tail.clip || v.cut.clip) active.push_back(int(i));
    }
    activeDirty = false;
}

void Mixer::Publish() {
    for (size_t i = 0; i < voices.size(); ++i) {
        Voice& v = voices[i];
        if (!v.changed) continue;
        VoiceState& p = published[i];
        p.state.store(v.state, std::memory_order_relaxed);
        p.position.store(double(v.position) / kFixedOne, std::memory_order_relaxed);
        p.ringing[0].store(v.tail.clip, std::memory_order_relaxed);
        p.ringing[1].store(v.cut.clip, std::memory_order_relaxed);
        p.appliedSeq.store(v.appliedSeq, std::memory_order_release);  // last: a reader that sees it sees the rest
        v.changed = false;
    }
    activeCount.store(playingCount, std::memory_order_relaxed);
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
    if (clamp) Limit(out, 2 * frames);
    // Muted, the voices still advanced above: the mix keeps its place and comes back in step. The
    // mute ramps over kRampFrames from the block it is seen in, like any gain change, so it never clicks.
    const float masterTarget = masterMuted.load(std::memory_order_relaxed) ? 0.0f : 1.0f;
    if (masterGain == 0.0f && masterTarget == 0.0f) {
        std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
    } else if (masterGain != masterTarget) {
        constexpr float step = 1.0f / kRampFrames;
        for (int i = 0; i < frames; ++i) {
            masterGain = masterTarget > masterGain ? std::min(masterTarget, masterGain + step) : std::max(masterTarget, masterGain - step);
            out[2 * i] *= masterGain;
            out[2 * i + 1] *= masterGain;
        }
    }
    renderPos = end;
    Publish();
    framesRendered.store(end, std::memory_order_release);
}

}  // namespace engine
