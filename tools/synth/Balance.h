// Balance: how rendered loops sit together: their spectra in third-octave bands,
// the tilt of a mix, what two basses do to each other, how they sum to mono, and
// how long their reverb rings. The figures of docs/music.md ("Balance").
//
//   const synth::Tilt t = synth::TiltOf(mix);   // t.slope dB an octave, 100 Hz..10 kHz
#pragma once
#include <vector>

#include "tools/synth/Dsp.h"
#include "tools/synth/Instrument.h"

namespace synth {

// Third-octave bands (centres 1 kHz x 2^(k/3)) from 20 Hz to 20 kHz: energy of both channels in dB.
struct Band {
    double hz = 0, db = -200;
};
std::vector<Band> ThirdOctaves(const Stereo& s);
// The band energies of several loops played together, taken as unrelated (their powers add).
std::vector<Band> PowerSum(const std::vector<const std::vector<Band>*>& parts);

// A mix's spectrum against a straight line in dB over log frequency, fitted from 100 Hz to 10 kHz.
struct Tilt {
    double slope = 0;        // dB an octave
    double worstDb = 0;      // the band 100 Hz..10 kHz furthest from the line (signed)
    double at63Db = 0;       // the 63 Hz band against the line carried down to it
    double below60 = 0;      // share of the energy below 60 Hz
};
Tilt TiltOf(const std::vector<Band>& bands);

// Correlation of two loops' band levels in dB from 40 Hz to 16 kHz, each floored 60 dB under its
// loudest band: 1 for the same colour.
double SpectralCorrelation(const std::vector<Band>& a, const std::vector<Band>& b);

// How much quieter a and b are together than the sum of their powers, in the worst window of
// `window` frames that sounds (within 40 dB of the loudest): 0 dB when they never cancel.
double WorstPairDipDb(const Stereo& a, const Stereo& b, size_t window);

// What summing to mono loses: 10 log10 of the stereo power over the power of (L + R) / 2 on both
// speakers. 0 dB for a centred sound, 3 dB for unrelated sides.
double MonoLossDb(const Stereo& s);

// How long a loop's reverb takes to fall 60 dB (from a fall of 5 to 35 dB of its impulse
// response), its echoes left out; 0 without reverb.
double ReverbSeconds(const Params& loopSettings);

}  // namespace synth
