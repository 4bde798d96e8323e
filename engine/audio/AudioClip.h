// AudioClip: a decoded sound, immutable and shared between players.
//
// Clips are decoded once at load (WAV, FLAC, Ogg Vorbis, and whatever else
// libsndfile reads) and resampled to the mixer rate (48 kHz) when the file has
// another rate, so the mixer never converts while it plays. Samples are
// interleaved floats, mono or stereo. A file that cannot be used gives a logged
// error naming it and no clip.
//
//   std::shared_ptr<const AudioClip> clip = AudioClip::Load("content/music/kick.ogg");
//   if (!clip) return;              // already logged
//   player->SetClip(clip);
//
// Load is safe to call from several threads at once (the mix tool decodes in parallel).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr int kRate = 48000;                      // every clip is at the mixer rate
    static constexpr int64_t kMaxFrames = int64_t(kRate) * 60 * 30;  // 30 minutes: guards memory against bad headers

    // Decodes and resamples a file; null (with a logged error naming the file) when it cannot be used.
    static std::shared_ptr<const AudioClip> Load(const std::string& path);
    // A clip from interleaved samples at `rate` (resampled when it is not 48 kHz); null on bad input.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, int channels, std::vector<float> samples,
                                                        int rate = kRate);

    const std::string& Name() const { return name; }  // file name without folder and extension
    int Rate() const { return kRate; }
    int Channels() const { return channels; }           // 1 or 2
    int64_t Frames() const { return frames; }            // length in samples per channel
    double Seconds() const { return double(frames) / kRate; }
    std::span<const float> Samples() const { return samples; }  // interleaved, Frames() * Channels() values

private:
    AudioClip(std::string name, int channels, std::vector<float> samples);
    // `label` names the clip in messages: the file path when there is one.
    static std::shared_ptr<const AudioClip> Build(const std::string& label, std::string name, int channels,
                                                  std::vector<float> samples, int rate);

    std::string name;
    int channels;
    int64_t frames;
    std::vector<float> samples;
};

}  // namespace engine
