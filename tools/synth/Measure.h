// Measure: what a listener hears in a loop or a mix, as numbers the checks and
// the report compare against their limits.
//
// All take 48 kHz stereo. Levels are linear (1 = full scale) unless named dB.
//
//   synth::TruePeak(mix);              // the peak between samples too (4x oversampled)
//   synth::Loudness(mix);              // integrated loudness, LUFS (ITU-R BS.1770, gated)
//   synth::InScale(loop, key);         // share of the pitched energy on the key's seven notes
#pragma once
#include <array>
#include <complex>
#include <cstdint>
#include <vector>

#include "tools/synth/Dsp.h"
#include "tools/synth/Pitch.h"

namespace synth {

// The largest sample-to-sample step of either channel in [from, to).
double LargestStep(const Stereo& s, size_t from, size_t to);
// The step from the last frame of `before` to the first of `after`, on either channel.
double JoinStep(const Stereo& before, const Stereo& after);
// The larger of the channels' means.
double Offset(const Stereo& s);
double TruePeak(const Stereo& s);
// Integrated loudness in LUFS (K-weighted, 400 ms blocks, absolute and relative gates); -200 for silence.
double Loudness(const Stereo& s);
// The same over the whole signal, its quiet stretches counted too (only silence left out): how much a
// sparse loop (a riser, two calls a loop) adds to a mix on average.
double MeanLoudness(const Stereo& s);
double GatedLoudness(const Stereo& s, bool relativeGate);
double Rms(const Stereo& s);
// Share of the energy above hz.
double ShareAbove(const Stereo& s, double hz);
// Share of the energy of the partials between 55 Hz and 5 kHz (the spectrum's clear peaks) that lie
// within half a semitone of a note of the key.
// chroma (optional) gets each pitch class's share, C first.
double InScale(const Stereo& s, const Key& key, std::array<double, 12>* chroma = nullptr);
// Correlation of left and right: 1 for mono.
double Correlation(const Stereo& s);
// In-place radix-2 FFT; a.size() must be a power of two.
void Fft(std::vector<std::complex<double>>& a);

}  // namespace synth
