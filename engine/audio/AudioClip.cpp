#include "engine/audio/AudioClip.h"

#include <sndfile.h>  // decoding WAV, FLAC, Ogg Vorbis
#include <soxr.h>     // resampling to the mixer rate

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <type_traits>

#include "engine/audio/LoopMarker.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::string StemOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// Returns an empty vector (and logs) when soxr fails.
std::vector<float> Resample(const std::string& name, const std::vector<float>& in, int channels, int rate) {
    const size_t inFrames = in.size() / size_t(channels);
    const size_t outFrames = size_t(std::llround(double(inFrames) * AudioClip::kRate / rate));
    std::vector<float> out((outFrames + 16) * size_t(channels), 0.0f);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t done = 0;
    const soxr_error_t error = soxr_oneshot(rate, AudioClip::kRate, unsigned(channels), in.data(), inFrames, nullptr,
                                            out.data(), outFrames + 16, &done, &io, &quality, nullptr);
    if (error) {
        Log::Error("audio clip " + name + ": resampling from " + std::to_string(rate) + " Hz failed: " + error);
        return {};
    }
    // The length in seconds is what the author meant; soxr may give a frame more or less.
    out.resize(outFrames * size_t(channels));
    return out;
}

constexpr float kMostSample = 64.0f;  // the bound of every sample of a clip

// A sound file open for reading, closed with its holder.
struct SoundFile {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile() {
        if (file) sf_close(file);
    }
};

// Opens `path` if it is a clip the mixer can use (mono or stereo, a usable rate); else says
// why, naming the file, and gives false.
// For a WAV file whose data chunk claims more bytes than follow it: the claim ("N bytes of
// samples"). None for any other file, and for the sizes a streaming writer leaves (0 or all ones).
std::optional<std::string> WavDataBeyondFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    unsigned char head[4096];
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    auto u32 = [&](size_t at) { return uint32_t(head[at]) | uint32_t(head[at + 1]) << 8 | uint32_t(head[at + 2]) << 16 | uint32_t(head[at + 3]) << 24; };
    if (got < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 || size < 0) return std::nullopt;
    for (size_t at = 12; at + 8 <= got;) {
        const uint32_t length = u32(at + 4);
        if (std::memcmp(head + at, "data", 4) == 0) {
            if (length == 0 || length == 0xffffffffu || uint64_t(at + 8) + length <= uint64_t(size)) return std::nullopt;
            return std::to_string(length) + " bytes of samples (it holds " + std::to_string(uint64_t(size) - (at + 8)) + ")";
        }
        at += 8 + size_t(length) + (length & 1);
    }
    return std::nullopt;
}

bool OpenUsable(const std::string& path, SoundFile& out) {
    out.file = sf_open(path.c_str(), SFM_READ, &out.info);
    if (!out.file) {
        Log::Error("cannot read audio clip " + path + ": " + sf_strerror(nullptr));
        return false;
    }
    const SF_INFO& info = out.info;
    if (info.channels != 1 && info.channels != 2) {
        Log::Error("cannot use audio clip " + path + ": it has " + std::to_string(info.channels) +
                   " channels; only mono and stereo clips are supported");
        return false;
    }
    constexpr int lowest = AudioClip::kLowestRate, highest = AudioClip::kHighestRate;
    if (info.samplerate < lowest || info.samplerate > highest) {
        Log::Error("cannot use audio clip " + path + ": sample rate " + std::to_string(info.samplerate) + " Hz (" +
                   std::to_string(lowest) + " to " + std::to_string(highest) + " Hz are usable)");
        return false;
    }
    return true;
}

// Reads every frame of an open file (as floats or as int16), within the length guard: the header's
// frame count is a hint only. Room is made ahead only for what a file of this size could plausibly
// hold: a few bytes claiming half an hour get no gigabytes. False (logged) on an error.
template <typename T>
bool ReadAll(const std::string& path, SoundFile& opened, std::vector<T>& samples) {
    SNDFILE* file = opened.file;
    const SF_INFO& info = opened.info;
    const int64_t limit = AudioClip::kMaxFrames * info.samplerate / AudioClip::kRate;
    std::error_code sizeError;
    const auto bytes = std::filesystem::file_size(path, sizeError);
    const int64_t plausible = sizeError ? 0 : int64_t(std::min<uintmax_t>(bytes, uintmax_t(limit))) + 65536;
    samples.reserve(size_t(std::clamp<int64_t>(info.frames, 0, std::min(limit, plausible))) * size_t(info.channels));
    constexpr sf_count_t kChunk = 65536;
    std::vector<T> chunk(size_t(kChunk) * size_t(info.channels));
    for (;;) {
        sf_count_t got;
        if constexpr (std::is_same_v<T, float>) got = sf_readf_float(file, chunk.data(), kChunk);
        else got = sf_readf_short(file, chunk.data(), kChunk);
        if (got <= 0) break;
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
        if (int64_t(samples.size()) / info.channels > limit) {
            Log::Error("cannot use audio clip " + path + ": longer than 30 minutes");
            return false;
        }
    }
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        Log::Error("cannot read audio clip " + path + ": " + sf_strerror(file));
        return false;
    }
    if (samples.empty()) {
        Log::Error("cannot use audio clip " + path + ": it contains no audio");
        return false;
    }
    return true;
}

}  // namespace

AudioClip::AudioClip(std::string n, int ch, std::vector<float> s, int64_t loopFrames)
    : name(std::move(n)), channels(ch), frames(int64_t(s.size()) / ch), samples(std::move(s)) {
    if (loopFrames <= 0 || loopFrames >= frames) return;
    // Fold a tail longer than the loop onto it: over the repeats each part sounds a whole loop later.
    const int64_t all = frames - loopFrames;
    tailFrames = std::min(all, loopFrames);
    for (int64_t i = tailFrames; i < all; ++i)
        for (int c = 0; c < ch; ++c)
            samples[size_t((loopFrames + i % tailFrames) * ch + c)] += samples[size_t((loopFrames + i) * ch + c)];
    frames = loopFrames;
    samples.resize(size_t((frames + tailFrames) * ch));
    // A loop point a few frames in sums a long tail onto a short one: held to the clips' bound
    // like every other sample (a damaged sampler chunk, not music).
    if (all > tailFrames)
        for (size_t k = size_t(frames * ch); k < samples.size(); ++k) samples[k] = std::clamp(samples[k], -kMostSample, kMostSample);
}

AudioClip::AudioClip(std::string n, int ch, std::vector<int16_t> s, int64_t loopFrames)
    : name(std::move(n)), channels(ch), frames(int64_t(s.size()) / ch), pcm16(std::move(s)) {
    // BuildPcm16 keeps int16 only for a tail no longer than its loop: nothing to fold.
    if (loopFrames <= 0 || loopFrames >= frames) return;
    tailFrames = frames - loopFrames;
    frames = loopFrames;
}

std::shared_ptr<const AudioClip> AudioClip::FromPcm16(std::string name, int channels, std::vector<int16_t> samples,
                                                      int64_t loopFrames) {
    const std::string label = name;
    return BuildPcm16(label, std::move(name), channels, std::move(samples), loopFrames);
}

std::shared_ptr<const AudioClip> AudioClip::BuildPcm16(const std::string& label, std::string name, int channels,
                                                       std::vector<int16_t> samples, int64_t loopFrames) {
    if (channels != 1 && channels != 2) {
        Log::Error("audio clip " + label + ": " + std::to_string(channels) + " channels; only mono and stereo clips are supported");
        return nullptr;
    }
    if (samples.empty() || samples.size() % size_t(channels) != 0) {
        Log::Error("audio clip " + label + ": contains no audio or a partial frame");
        return nullptr;
    }
    const int64_t all = int64_t(samples.size()) / channels;
    if (all > kMaxFrames) {
        Log::Error("audio clip " + label + ": longer than 30 minutes");
        return nullptr;
    }
    // A tail longer than its loop is folded, and the sums may pass 16 bits: such a clip is kept as
    // floats, the way it always was (every int16 is exact as a float, so the result is the same).
    if (loopFrames > 0 && loopFrames < all && all - loopFrames > loopFrames) {
        std::vector<float> floats(samples.size());
        for (size_t k = 0; k < samples.size(); ++k) floats[k] = float(samples[k]) * ClipSamples::kPcm16Scale;
        samples = {};
        return Build(label, std::move(name), channels, std::move(floats), kRate, loopFrames);
    }
    return std::shared_ptr<const AudioClip>(new AudioClip(std::move(name), channels, std::move(samples), loopFrames));
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int channels, std::vector<float> samples,
                                                        int rate) {
    const std::string label = name;
    return Build(label, std::move(name), channels, std::move(samples), rate);
}

std::shared_ptr<const AudioClip> AudioClip::FromLoop(std::string name, int channels, std::vector<float> samples,
                                                     int64_t loopFrames, int rate) {
    const std::string label = name;
    return Build(label, std::move(name), channels, std::move(samples), rate, loopFrames);
}

std::shared_ptr<const AudioClip> AudioClip::Build(const std::string& label, std::string name, int channels,
                                                  std::vector<float> samples, int rate, int64_t loopFrames) {
    if (channels != 1 && channels != 2) {
        Log::Error("audio clip " + label + ": " + std::to_string(channels) + " channels; only mono and stereo clips are supported");
        return nullptr;
    }
    if (rate < kLowestRate || rate > kHighestRate) {
        Log::Error("audio clip " + label + ": sample rate " + std::to_string(rate) + " Hz is not usable (" +
                   std::to_string(kLowestRate) + " to " + std::to_string(kHighestRate) + " Hz)");
        return nullptr;
    }
    if (samples.empty() || samples.size() % size_t(channels) != 0) {
        Log::Error("audio clip " + label + ": contains no audio or a partial frame");
        return nullptr;
    }
    // A non-finite sample would poison the whole bus: silence it. A float file may go past full
    // scale, but not 36 dB past it (kMostSample): beyond that it is damage, and it would overflow
    // the resampler.
    for (float& v : samples) v = std::isfinite(v) ? std::clamp(v, -kMostSample, kMostSample) : 0.0f;
    // The length counts at the mixer's rate, before resampling makes it (a 1 Hz header would be huge).
    if (double(samples.size() / size_t(channels)) * kRate / rate > double(kMaxFrames)) {
        Log::Error("audio clip " + label + ": longer than 30 minutes");
        return nullptr;
    }
    if (rate != kRate) {
        const int64_t inFrames = int64_t(samples.size()) / channels;
        samples = Resample(label, samples, channels, rate);
        if (samples.empty()) return nullptr;
        // The resampler's ringing can overshoot the bound it was given.
        for (float& v : samples) v = std::isfinite(v) ? std::clamp(v, -kMostSample, kMostSample) : 0.0f;
        if (loopFrames > 0) loopFrames = std::llround(double(loopFrames) * int64_t(samples.size()) / channels / double(inFrames));
    }
    if (int64_t(samples.size()) / channels > kMaxFrames) {
        Log::Error("audio clip " + label + ": longer than 30 minutes");
        return nullptr;
    }
    return std::shared_ptr<const AudioClip>(new AudioClip(std::move(name), channels, std::move(samples), loopFrames));
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& path) {
    SoundFile opened;
    if (!OpenUsable(path, opened)) return nullptr;
    SNDFILE* file = opened.file;
    const SF_INFO& info = opened.info;
    // 16-bit PCM at the mixer's rate is kept as it is: libsndfile's floats for it are x / 32768.
    if (info.samplerate == kRate && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
        std::vector<int16_t> samples;
        if (!ReadAll(path, opened, samples)) return nullptr;
        return BuildPcm16(path, StemOf(path), info.channels, std::move(samples), LoopMarkerOf(file));
    }
    std::vector<float> samples;
    if (!ReadAll(path, opened, samples)) return nullptr;
    return Build(path, StemOf(path), info.channels, std::move(samples), info.samplerate, LoopMarkerOf(file));
}

std::optional<AudioClip::Info> AudioClip::Probe(const std::string& path) {
    SoundFile opened;
    if (!OpenUsable(path, opened)) return std::nullopt;
    SNDFILE* file = opened.file;
    const SF_INFO& info = opened.info;
    if (info.frames <= 0) {
        Log::Error("cannot use audio clip " + path + ": it contains no audio");
        return std::nullopt;
    }
    if (double(info.frames) * kRate / info.samplerate > double(kMaxFrames)) {
        Log::Error("cannot use audio clip " + path + ": longer than 30 minutes");
        return std::nullopt;
    }
    // The header's count must be in the file: a FLAC cut short still claims every frame of its
    // STREAMINFO (its last one cannot be read), a WAV's data chunk may claim gigabytes it lacks.
    if (const auto claim = WavDataBeyondFile(path); claim) {
        Log::Error("cannot use audio clip " + path + ": its header claims " + *claim + ", more than the file holds");
        return std::nullopt;
    }
    if (float last[2]; sf_seek(file, info.frames - 1, SEEK_SET) != info.frames - 1 || sf_readf_float(file, last, 1) != 1) {
        Log::Error("cannot use audio clip " + path + ": its header claims " + std::to_string(info.frames) +
                   " frames, more than the file holds");
        return std::nullopt;
    }
    // The lengths as Build makes them: resampled to llround(frames * 48000 / rate), the loop's end scaled alike.
    int64_t frames = int64_t(info.frames);
    int64_t loopFrames = LoopMarkerOf(file);
    if (info.samplerate != kRate) {
        const int64_t inFrames = frames;
        frames = std::llround(double(inFrames) * kRate / info.samplerate);
        if (loopFrames > 0) loopFrames = std::llround(double(loopFrames) * frames / double(inFrames));
    }
    if (frames <= 0) {
        Log::Error("cannot use audio clip " + path + ": it contains no audio");
        return std::nullopt;
    }
    if (loopFrames > 0 && loopFrames < frames) frames = loopFrames;
    return Info{info.channels, frames};
}

}  // namespace engine
