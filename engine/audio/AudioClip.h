// AudioClip: a decoded sound, immutable and shared between players.
//
// Clips are decoded once at load (WAV, FLAC, Ogg Vorbis, and whatever else
// libsndfile reads) and resampled to the mixer rate (48 kHz) when the file has
// another rate, so the mixer never converts while it plays. Samples are
// interleaved, mono or stereo. A file that cannot be used gives a logged
// error naming it and no clip.
//
// A file of 16-bit PCM at 48 kHz (the content's loops) is kept as it is, int16:
// half the memory of floats. Everything else (resampled, float, 24-bit, Ogg,
// clips made from samples) is kept as floats. Readers see floats either way:
// Samples() and Tail() give a view whose values are x / 32768 for a 16-bit clip,
// exactly the floats the decoder would have given (a power-of-two scale is exact).
// The mixer reads the stored form directly (Floats() / Pcm16()).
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
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/MixerRate.h"
namespace engine {

// A clip's samples as floats, whichever way they are stored; a value type over the clip's memory.
class ClipSamples {
public:
    static constexpr float kPcm16Scale = 0x1p-15f;  // int16 -> float: x / 32768, exact

    // Holds the clip's pointers, not the view: valid while the clip lives.
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = float;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = float;
        iterator() = default;
        iterator(const ClipSamples& s, size_t i) : f(s.floats), p(s.pcm16), i(i) {}
        float operator*() const { return f ? f[i] : float(p[i]) * kPcm16Scale; }
        float operator[](difference_type k) const { return *(*this + k); }
        iterator& operator++() { ++i; return *this; }
        iterator operator++(int) { iterator t = *this; ++i; return t; }
        iterator& operator--() { --i; return *this; }
        iterator operator--(int) { iterator t = *this; --i; return t; }
        iterator& operator+=(difference_type k) { i = size_t(difference_type(i) + k); return *this; }
        iterator& operator-=(difference_type k) { return *this += -k; }
        iterator operator+(difference_type k) const { iterator t = *this; return t += k; }
        friend iterator operator+(difference_type k, iterator t) { return t += k; }
        iterator operator-(difference_type k) const { iterator t = *this; return t += -k; }
        difference_type operator-(const iterator& o) const { return difference_type(i) - difference_type(o.i); }
        bool operator==(const iterator& o) const { return i == o.i; }
        auto operator<=>(const iterator& o) const { return i <=> o.i; }

    private:
        const float* f = nullptr;
        const int16_t* p = nullptr;
        size_t i = 0;
    };

    ClipSamples() = default;
    ClipSamples(const float* f, size_t n) : floats(f), count(n) {}
    ClipSamples(const int16_t* p, size_t n) : pcm16(p), count(n) {}

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    float operator[](size_t i) const { return floats ? floats[i] : float(pcm16[i]) * kPcm16Scale; }
    iterator begin() const { return {*this, 0}; }
    iterator end() const { return {*this, count}; }
    std::vector<float> ToVector() const { return {begin(), end()}; }  // cold paths only: a copy as floats
    // The stored form: exactly one of them is non-null (both null when empty).
    const float* Floats() const { return floats; }
    const int16_t* Pcm16() const { return pcm16; }

private:
    const float* floats = nullptr;
    const int16_t* pcm16 = nullptr;
    size_t count = 0;
};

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
    // A clip kept as 16-bit PCM at the mixer rate (as Load keeps such files); the frames from
    // `loopFrames` on are the tail (loopFrames < 0: none). Null on bad input.
    static std::shared_ptr<const AudioClip> FromPcm16(std::string name, int channels, std::vector<int16_t> samples,
                                                      int64_t loopFrames = -1);

    const std::string& Name() const { return name; }  // file name without folder and extension
    int Rate() const { return kRate; }
    int Channels() const { return channels; }           // 1 or 2
    int64_t Frames() const { return frames; }            // length in samples per channel
    double Seconds() const { return double(frames) / kRate; }
    ClipSamples Samples() const { return View(0, frames); }  // interleaved, Frames() * Channels() values
    int64_t TailFrames() const { return tailFrames; }    // at most Frames()
    ClipSamples Tail() const { return View(frames, tailFrames); }
    bool IsPcm16() const { return !pcm16.empty(); }
    size_t SampleBytes() const { return samples.size() * sizeof(float) + pcm16.size() * sizeof(int16_t); }  // loop and tail

private:
    AudioClip(std::string name, int channels, std::vector<float> samples, int64_t loopFrames);
    AudioClip(std::string name, int channels, std::vector<int16_t> samples, int64_t loopFrames);
    ClipSamples View(int64_t from, int64_t count) const {
        const size_t at = size_t(from * channels), n = size_t(count * channels);
        return IsPcm16() ? ClipSamples(pcm16.data() + at, n) : ClipSamples(samples.data() + at, n);
    }
    static std::shared_ptr<const AudioClip> BuildPcm16(const std::string& label, std::string name, int channels,
                                                       std::vector<int16_t> samples, int64_t loopFrames);
    // `label` names the clip in messages: the file path when there is one. loopFrames < 0: no tail.
    static std::shared_ptr<const AudioClip> Build(const std::string& label, std::string name, int channels,
                                                  std::vector<float> samples, int rate, int64_t loopFrames = -1);

    std::string name;
    int channels;
    int64_t frames;
    int64_t tailFrames = 0;
    std::vector<float> samples;   // the stored form: one of these two, the loop then its tail
    std::vector<int16_t> pcm16;
};

}  // namespace engine
