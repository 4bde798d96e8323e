// Four-float lanes for the sample loops of the mixer, the clip stream and the mix tool, in the
// vector types and shuffles GCC (12 on) and clang share: -O2 does not vectorise loops of unknown
// length, and these loops are the whole cost of a mix. A 16-bit sample is widened to the float
// x / 32768 (an exact scale: the float libsndfile gives for it), so both forms give the same bits.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/audio/AudioClip.h"

namespace engine::lanes {

typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));
typedef int16_t Short4 __attribute__((vector_size(8)));
typedef int16_t Short8 __attribute__((vector_size(16)));

inline float Widen(int16_t x) { return float(x) * ClipSamples::kPcm16Scale; }

inline Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// Each int16 doubled into a 32-bit lane and shifted back down: sign-extended in two instructions
// (SSE2's unpack and shift). GCC turns a direct int16-to-float conversion into one per lane.
inline Float4 Widen(Short8 doubled) {
    return __builtin_convertvector(Int4(doubled) >> 16, Float4) * ClipSamples::kPcm16Scale;
}
inline Float4 Load4(const int16_t* p) {
    Short4 v;
    std::memcpy(&v, p, sizeof v);
    return Widen(__builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3));
}

// Four mono samples added to both sides of the four stereo frames at `to` (eight floats).
inline void AddToBothSides(float* to, Float4 mono) {
    Store4(to, Load4(to) + __builtin_shufflevector(mono, mono, 0, 0, 1, 1));
    Store4(to + 4, Load4(to + 4) + __builtin_shufflevector(mono, mono, 2, 2, 3, 3));
}

// Eight samples: the first four in a, the next in b.
inline void Load8(const float* p, Float4& a, Float4& b) {
    a = Load4(p);
    b = Load4(p + 4);
}
inline void Load8(const int16_t* p, Float4& a, Float4& b) {
    Short8 v;
    std::memcpy(&v, p, sizeof v);
    a = Widen(__builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3));
    b = Widen(__builtin_shufflevector(v, v, 4, 4, 5, 5, 6, 6, 7, 7));
}

}  // namespace engine::lanes
