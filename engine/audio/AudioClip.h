// AudioClip: a decoded sound, immutable and shared between players.
//
// Clips are decoded once at load (WAV, FLAC, Ogg Vorbis, and whatever else
// libsndfile reads) and resampled to the mixer rate (48 kHz) when the file has
// another rate, so the mixer never converts while it plays. Samples are
// interleaved floats, mono or stereo. A file that cannot be used gives a logged
// error naming it and no clip.
//
// A loop may carry a tail: what its sounds ring on past the loop's end (a
// reverb, a held note). In a file it is marked by a forward loop of the
// sampler chunk over [0, end): the frames from `end` on are the tail. Frames()
// and Samples() are the loop alone; the mixer starts the tail under whatever
// plays next when a pass of the loop ends (Mixer.h). A tail longer than its
// loop is folded onto the loop's length, as it would sound over the repeats.
//
//   std::shared_ptr<const AudioClip> clip = AudioClip::Load("content/music/kick.ogg");
//   if (!clip) return;              // already logged
//   player->SetClip(clip);
//
// Load is safe to call from several threads at once (the mix tool decodes in parallel).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/MixerRate.h"
namespace engine {

class AudioClip {
public:
    static constexpr int kRate = kMixerRate;                 // every clip is at the mixer rate
    static constexpr int64_t kMaxFrames = int64_t(kRate) * 60 * 30;  // 30 minutes: guards memory against bad headers
    // Rates a clip may come in at; outside them a header is damaged (1 Hz would resample to gigabytes).
    static constexpr int kLowestRate = 8000;
    static constexpr int kHighestRate = 384000;

    // Decodes and resamples a file; null (with a logged error naming the file) when it cannot be used.
    static std::shared_ptr<const AudioClip> Load(const std::string& path);
    // What Load would give, from the file's header alone (nothing decoded): the channels and
    // Frames() at the mixer rate. Null (logged, naming the file) when the header is unusable. A
    // damaged file whose data ends before its header says may still fail to Load, or come out shorter.
    struct Info {
        int channels = 0;
        int64_t frames = 0;
    };
    static std::optional<Info> Probe(const std::string& path);
    // A clip from interleaved samples at `rate` (resampled when it is not 48 kHz); null on bad input.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, int channels, std::vector<float> samples,
                                                        int rate = kRate);
    // As FromSamples, where the frames from `loopFrames` on are the loop's tail (none when it is the whole).
    static std::shared_ptr<const AudioClip> FromLoop(std::string name, int channels, std::vector<float> samples,
                                                     int64_t loopFrames, int rate = kRate);

    const std::string& Name() const { return name; }  // file name without folder and extension
    int Rate() const { return kRate; }
    int Channels() const { return channels; }           // 1 or 2
    int64_t Frames() const { return frames; }            // length in samples per channel
    double Seconds() const { return double(frames) / kRate; }
    std::span<const float> Samples() const { return {samples.data(), size_t(frames * channels)}; }  // interleaved, Frames() * Channels() values
    int64_t TailFrames() const { return tailFrames; }    // at most Frames()
    std::span<const float> Tail() const { return {samples.data() + frames * channels, size_t(tailFrames * channels)}; }

private:
    AudioClip(std::string name, int channels, std::vector<float> samples, int64_t loopFrames);
    // `label` names the clip in messages: the file path when there is one. loopFrames < 0: no tail.
    static std::shared_ptr<const AudioClip> Build(const std::string& label, std::string name, int channels,
                                                  std::vector<float> samples, int rate, int64_t loopFrames = -1);

    std::string name;
    int channels;
    int64_t frames;
    int64_t tailFrames = 0;
    std::vector<float> samples;
};

}  // namespace engine
