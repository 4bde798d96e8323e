/*
 * Turns a sound file into blocks of frames at the mixer rate, handed out in order by Read or added
 * onto a stereo mix by AddTo. Open checks the file and Start picks the route: a file at the mixer
 * rate can go straight from ReadFile to the caller, while a resampled one, or frames at or past
 * the loop's end, pass through Produce into the buffer `ready`. Produce also folds what lies past
 * the loop into `tail`, which comes out once the body is finished. Both public calls advance the
 * same position, and `produced` has to count every frame for the loop arithmetic to hold.
 */
#include "engine/audio/ClipStream.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/audio/LoopMarker.h"
#include "engine/audio/SampleLanes.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr sf_count_t kChunk = 4096;
// In frames: 16384 stereo frames of 16-bit samples make one read of 64 KB.
constexpr sf_count_t kShortChunk = 16384;
constexpr float kMostSample = 64.0f;  // as AudioClip: beyond it a float file is damaged

using namespace lanes;

// Non-finite samples become 0 and the rest are cut to +-kMostSample, four at a time.
void Sanitise(float* v, size_t n) {
    // Comparisons with NaN are false, so a NaN passes both cuts unchanged and only the magnitude
    // test turns it to 0. That test looks at the original x, not at c, since an infinity would by
    // then have been cut to 64 and pass as finite. Clearing the sign bit gives the magnitude. The
    // scalar loop gives the same results for the last n % 4 samples.
    const Float4 most = Float4{} + kMostSample, zero = {}, largest = Float4{} + std::numeric_limits<float>::max();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Float4 x;
        std::memcpy(&x, v + i, sizeof x);
        const Float4 magnitude = (Float4)((Int4)x & 0x7FFFFFFF);
        Float4 c = x < -most ? -most : x;
        c = most < c ? most : c;
        c = magnitude <= largest ? c : zero;  // false for NaN and the infinities
        std::memcpy(v + i, &c, sizeof c);
    }
    for (; i < n; ++i) v[i] = std::isfinite(v[i]) ? std::clamp(v[i], -kMostSample, kMostSample) : 0.0f;
}

void Pcm16ToFloats(const int16_t* from, float* to, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        Float4 a, b;
        Load8(from + i, a, b);
        Store4(to + i, a);
        Store4(to + i + 4, b);
    }
    for (; i < n; ++i) to[i] = Widen(from[i]);
}

// The adds AddTo promises, mix[j] += sample, a lane each; a mono sample goes to both sides.
void AddPcm16(const int16_t* from, float* __restrict mix, int64_t frames, int channels) {
    int64_t j = 0;
    if (channels == 2) {
        for (; j + 8 <= 2 * frames; j += 8) {
            Float4 a, b;
            Load8(from + j, a, b);
            Store4(mix + j, Load4(mix + j) + a);
            Store4(mix + j + 4, Load4(mix + j + 4) + b);
        }
        for (; j < 2 * frames; ++j) mix[j] += Widen(from[j]);
    } else {
        // A mono sample fills two floats of the mix, so j counts input frames and the output index
        // is 2 * j: eight samples cover sixteen floats, eight for each lane group.
        for (; j + 8 <= frames; j += 8) {
            Float4 a, b;
            Load8(from + j, a, b);
            AddToBothSides(mix + 2 * j, a);
            AddToBothSides(mix + 2 * j + 8, b);
        }
        for (; j < frames; ++j) {
            const float x = Widen(from[j]);
            mix[2 * j] += x;
            mix[2 * j + 1] += x;
        }
    }
}

void AddFloats(const float* __restrict in, float* __restrict mix, int64_t frames, int channels) {
    int64_t j = 0;
    if (channels == 2) {
        for (; j + 4 <= 2 * frames; j += 4) Store4(mix + j, Load4(mix + j) + Load4(in + j));
        for (; j < 2 * frames; ++j) mix[j] += in[j];
    } else {
        for (; j + 4 <= frames; j += 4) AddToBothSides(mix + 2 * j, Load4(in + j));
        for (; j < frames; ++j) {
            mix[2 * j] += in[j];
            mix[2 * j + 1] += in[j];
        }
    }
}

// Whole-number PCM read as floats is within +-1 already: nothing to sanitise.
bool IntegerSamples(int format) {
    // Formats not listed, floats and the lossy codecs among them, can decode beyond full scale or
    // to non-finite values, so they take the default and are sanitised.
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_PCM_16: case SF_FORMAT_PCM_24: case SF_FORMAT_PCM_32: return true;
        default: return false;
    }
}

}  // namespace

// Either handle may still be null, as when Open drops a stream that failed its checks before a
// resampler was made.
ClipStream::~ClipStream() {
    if (resampler) soxr_delete(resampler);
    if (file) sf_close(file);
}

// Marks the stream as failed for good: Read and AddTo return -1 from then on. The result is always
// false, so a bool caller can return the call itself.
bool ClipStream::Fail(const std::string& message) {
    Log::Error("cannot use audio clip " + path + ": " + message);
    failed = true;
    return false;
}

std::unique_ptr<ClipStream> ClipStream::Open(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        Log::Error("cannot read audio clip " + path + ": " + sf_strerror(nullptr));
        return nullptr;
    }
    std::unique_ptr<ClipStream> s(new ClipStream(path));
    // The stream owns the handle before the first check, so each early return below closes the
    // file through the destructor.
    s->file = file;
    s->integerSamples = IntegerSamples(info.format);
    s->pcm16 = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    if (info.channels != 1 && info.channels != 2) {
        s->Fail("it has " + std::to_string(info.channels) + " channels; only mono and stereo clips are supported");
        return nullptr;
    }
    if (info.samplerate < AudioClip::kLowestRate || info.samplerate > AudioClip::kHighestRate) {
        s->Fail("sample rate " + std::to_string(info.samplerate) + " Hz (" + std::to_string(AudioClip::kLowestRate) +
                " to " + std::to_string(AudioClip::kHighestRate) + " Hz are usable)");
        return nullptr;
    }
    const int64_t loopIn = LoopMarkerOf(file);
    if (!s->Start(file, info.channels, info.samplerate, loopIn)) return nullptr;
    return s;
}

bool ClipStream::Start(sf_private_tag* f, int ch, int r, int64_t loopFrames) {
    channels = ch;
    rate = r;
    loopIn = loopFrames;
    raw.resize(size_t(kChunk) * size_t(channels));
    if (pcm16) shorts.resize(size_t(kShortChunk) * size_t(channels));
    // No resampler is made at the mixer rate, and a null `resampler` is what the other methods
    // test to choose the direct route. The marked loop is already in mixer frames here and needs
    // no scaling.
    if (rate == AudioClip::kRate) {
        loop = loopIn > 0 ? loopIn : -1;
        return true;
    }
    if (loopIn > 0) {
        // The loop point scales with the whole length at the mixer rate: count the frames first.
        int64_t total = 0;
        // The decoded samples are thrown away; only the count matters. The buffers are borrowed
        // before streaming begins, and shortsAt and shortsEnd stay 0, so ReadFile will not take
        // these leftovers for data read ahead.
        for (sf_count_t got; (got = pcm16 ? sf_readf_short(f, shorts.data(), kShortChunk) : sf_readf_float(f, raw.data(), kChunk)) > 0;)
            total += got;
        if (sf_error(f) != SF_ERR_NO_ERROR) return Fail(sf_strerror(f));
        if (total > 0 && sf_seek(f, 0, SEEK_SET) != 0) return Fail("cannot read it again from the start");
        // For example, 441000 frames at 44100 Hz become 480000 at 48000 Hz, and a loop marked at
        // 220500 moves to 240000.
        const int64_t out = std::llround(double(total) * AudioClip::kRate / rate);
        // As AudioClip scales it, to the same rounding.
        if (total > 0) loop = std::llround(double(loopIn) * (out * channels) / channels / double(total));
    }
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    resampler = soxr_create(rate, AudioClip::kRate, unsigned(channels), &error, &io, &quality, nullptr);
    if (error) return Fail("resampling from " + std::to_string(rate) + " Hz failed: " + error);
    return true;
}

// Reads at the file's own rate and counts in `inFrames`. With `add`, `to` advances by two floats a
// frame whatever the channel count; without it, by `channels`.
int64_t ClipStream::ReadFile(float* to, int64_t frames, bool add) {
    sf_count_t got = 0;
    if (pcm16) {
        // libsndfile reads 16-bit samples straight into the buffer, but converts to floats through
        // its own 8 KB one a scalar at a time: reading shorts and converting here is much quicker.
        // Read ahead in large pieces: fewer calls into the kernel.
        while (got < frames) {
            // The shorts read ahead outlive the call, so a small request uses up what an earlier
            // one left before the file is read again.
            if (shortsAt == shortsEnd) {
                const sf_count_t n = sf_readf_short(file, shorts.data(), kShortChunk);
                if (n <= 0) break;
                shortsAt = 0;
                shortsEnd = n;
            }
            const int64_t n = std::min(frames - got, shortsEnd - shortsAt);
            const int16_t* from = shorts.data() + shortsAt * channels;
            if (add) AddPcm16(from, to + got * 2, n, channels);
            else Pcm16ToFloats(from, to + got * channels, size_t(n) * size_t(channels));
            shortsAt += n;
            got += n;
        }
    } else {
        got = std::max<sf_count_t>(0, sf_readf_float(file, to, frames));
        if (!integerSamples) Sanitise(to, size_t(got) * size_t(channels));
    }
    if (got > 0) {
        inFrames += got;
        // The limit is in mixer frames, so it is scaled to the file's rate before the comparison.
        // It is checked as the frames arrive, without relying on a length from the header.
        if (inFrames > AudioClip::kMaxFrames * rate / AudioClip::kRate) {
            Fail("longer than 30 minutes");
            return -1;
        }
        return got;
    }
    // Reached only when the call got no frame at all: a short read is handed out first, and the
    // next call finds out whether the file ended or broke. `fileEnded` is therefore set by a read
    // that returns nothing.
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        Log::Error("cannot read audio clip " + path + ": " + sf_strerror(file));
        failed = true;
        return -1;
    }
    if (inFrames == 0) {
        Fail("it contains no audio");
        return -1;
    }
    fileEnded = true;
    return 0;
}

bool ClipStream::Produce() {
    ready.clear();
    readyAt = 0;
    std::vector<float>& out = ready;
    // `ready` was just cleared, so the swap also leaves `held` empty. Only the resampled route
    // fills `held`, which is why the assign below loses nothing.
    out.swap(held);  // frames a former read held back come first
    if (!fileEnded) {
        const sf_count_t got = ReadFile(raw.data(), kChunk);
        if (got < 0) return false;
        if (got > 0) {
            if (!resampler) {
                out.assign(raw.begin(), raw.begin() + got * channels);
            } else {
                size_t at = 0;
                const size_t room = size_t(kChunk) * 2 + 64;
                // soxr may take only part of the input in one call, so this goes on until the
                // whole chunk is used. The buffer grows by the most one call may write and is then
                // cut back to what was made.
                while (at < size_t(got)) {
                    size_t used = 0, made = 0;
                    const size_t base = out.size();
                    out.resize(base + room * size_t(channels));
                    const soxr_error_t e = soxr_process(resampler, raw.data() + at * size_t(channels), size_t(got) - at,
                                                        &used, out.data() + base, room, &made);
                    if (e) return Fail(std::string("resampling failed: ") + e);
                    out.resize(base + made * size_t(channels));
                    at += used;
                }
            }
        }
    }
    if (fileEnded && resampler && !flushed) {
        // A null input tells soxr that the input has ended; it then gives up its delayed frames
        // over repeated calls until one makes none. `flushed` keeps this from happening twice.
        for (;;) {
            size_t made = 0;
            const size_t base = out.size(), room = size_t(kChunk);
            out.resize(base + room * size_t(channels));
            const soxr_error_t e = soxr_process(resampler, nullptr, 0, nullptr, out.data() + base, room, &made);
            if (e) return Fail(std::string("resampling failed: ") + e);
            out.resize(base + made * size_t(channels));
            if (made == 0) break;
        }
        flushed = true;
    }
    if (resampler) {
        Sanitise(out.data(), out.size());  // the resampler's ringing can overshoot
        // The length in seconds is what the author meant; soxr may give a frame more or less.
        const int64_t bound = std::llround(double(inFrames) * AudioClip::kRate / rate);
        int64_t frames = int64_t(out.size()) / channels;
        if (!fileEnded) {
            // Only the frames the length so far certainly covers; the rest waits for the next read.
            const int64_t keep = std::max<int64_t>(0, std::min(frames, bound - produced));
            held.assign(out.begin() + keep * channels, out.end());  // rare: soxr lags its input
            out.resize(size_t(keep * channels));
        } else {
            if (produced + frames > bound) frames = std::max<int64_t>(0, bound - produced);
            out.resize(size_t(frames * channels));
            // Pads with silence when soxr gave fewer frames than the bound.
            out.resize(size_t((bound - produced) * channels), 0.0f);
            if (bound == 0) return Fail("it contains no audio");
        }
    }
    // Split off the tail, folding the frames past a loop's length onto it as a clip does.
    int64_t body = int64_t(out.size()) / channels;
    if (loop > 0 && produced + body > loop) {
        const int64_t first = std::max<int64_t>(0, loop - produced);
        for (int64_t i = first; i < body; ++i) {
            // j is the frame's place past the loop's end. With a loop of 1000, frame 1200 is
            // appended as tail frame 200, while frame 2300 has j = 1300 and is added onto tail
            // frame 300. Frames come in order, so the tail already holds a full loop's length when
            // the first one wraps.
            const int64_t j = produced + i - loop;
            const float* s = out.data() + i * channels;
            if (j < loop) {
                tail.insert(tail.end(), s, s + channels);
            } else {
                float* t = tail.data() + (j % loop) * channels;
                for (int c = 0; c < channels; ++c) t[c] += s[c];
            }
        }
        // Folded frames count too, though they leave `ready`: the length bound and the next call's
        // j are both measured from the start of the clip.
        produced += body;
        out.resize(size_t(first * channels));
    } else {
        produced += body;
    }
    return true;
}

// Each pass takes the first source that has something: leftovers in `ready`, the file directly,
// Produce, then the tail. That order keeps the frames in sequence. Produce may leave `ready` empty
// before the end, so an empty buffer only means another pass.
int64_t ClipStream::Read(float* dest, int64_t frames) {
    if (failed) return -1;
    int64_t n = 0;
    while (n < frames) {
        if (readyAt < ready.size()) {
            const size_t k = std::min(ready.size() - readyAt, size_t(frames - n) * size_t(channels));
            std::memcpy(dest + n * channels, ready.data() + readyAt, k * sizeof(float));
            readyAt += k;
            n += int64_t(k) / channels;
            continue;
        }
        if (!resampler && !fileEnded) {
            // Nothing to resample, and short of the loop's end (if any) nothing to fold: the file's
            // frames go straight to the caller, with no copy in between.
            const int64_t want = loop > 0 ? std::min(frames - n, loop - produced) : frames - n;
            if (want > 0) {
                const sf_count_t got = ReadFile(dest + n * channels, want);
                if (got < 0) return -1;
                produced += got;
                n += got;
                continue;
            }
        }
        const bool bodyDone = fileEnded && (!resampler || flushed);
        if (!bodyDone) {
            if (!Produce()) return -1;
            continue;
        }
        // The tail waits until the whole body has been read, because a late frame may still be
        // added onto its first one.
        const int64_t left = int64_t(tail.size()) / channels - tailAt;
        if (left <= 0) break;
        const int64_t k = std::min(left, frames - n);
        std::memcpy(dest + n * channels, tail.data() + tailAt * channels, size_t(k * channels) * sizeof(float));
        tailAt += k;
        n += k;
    }
    return n;
}

int64_t ClipStream::AddTo(float* mix, int64_t frames) {
    if (failed) return -1;
    int64_t n = 0;
    while (n < frames) {
        // Leftovers in `ready` must go out first, and a resampled stream has no file frames that
        // fit the mix. Other streams, and the tail of a 16-bit one, go through Read and `scratch`
        // below.
        if (pcm16 && !resampler && !fileEnded && readyAt >= ready.size()) {
            // As in Read, but widened straight onto the mix.
            const int64_t want = loop > 0 ? std::min(frames - n, loop - produced) : frames - n;
            if (want > 0) {
                const int64_t got = ReadFile(mix + 2 * n, want, true);
                if (got < 0) return -1;
                produced += got;
                n += got;
                continue;
            }
        }
        if (scratch.empty()) scratch.resize(size_t(kChunk) * size_t(channels));
        const int64_t want = std::min<int64_t>(frames - n, kChunk);
        const int64_t got = Read(scratch.data(), want);
        if (got < 0) return -1;
        AddFloats(scratch.data(), mix + 2 * n, got, channels);
        n += got;
        // Read gives fewer frames than asked only at the end, so no further call is needed to find
        // it.
        if (got < want) break;  // the end
    }
    return n;
}

}  // namespace engine
