/*
 * Stores a loop and the tail that rings on after it in one 16-bit stereo WAV file, and splits them
 * apart again on reading. The two functions agree through a loop mark in the file's instrument
 * data: the writer puts its end where the tail begins, and the reader cuts there. Without a usable
 * mark the whole file counts as the loop. Failures are logged with the path and reported through
 * the return value.
 */
#include "tools/synth/WavFile.h"

#include <sndfile.h>  // WAV reading and writing

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace synth {

bool WriteWav(const std::string& path, const Stereo& loop, const Stereo& tail) {
    Stereo audio = loop;
    audio.left.insert(audio.left.end(), tail.left.begin(), tail.left.end());
    audio.right.insert(audio.right.end(), tail.right.begin(), tail.right.end());
    // Writing under a temporary name beside the target means that a failed write leaves an earlier
    // file at `path` untouched.
    const std::string part = path + ".part";
    SF_INFO info{};
    info.samplerate = int(kRate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(part.c_str(), SFM_WRITE, &info);
    if (!file) {
        engine::Log::Error(path + ": cannot write: " + sf_strerror(nullptr));
        return false;
    }
    // The mark has to be set before the samples are written, as it belongs to the header. With no
    // tail it is left out.
    if (tail.Frames() > 0) {
        SF_INSTRUMENT instrument{};
        instrument.basenote = 60;
        instrument.velocity_lo = 1;
        instrument.velocity_hi = 127;
        instrument.key_hi = 127;
        instrument.loop_count = 1;
        instrument.loops[0].mode = SF_LOOP_FORWARD;
        // The end is one past the loop's last frame: 48000 loop frames and a 12000-frame tail give
        // 48000.
        instrument.loops[0].end = unsigned(loop.Frames());
        sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument);
    }
    std::vector<int16_t> frames(audio.Frames() * 2);
    auto quantise = [](float x) {
        const long q = std::lround(double(x) * 32768.0);  // the scale libsndfile reads back with
        // Full scale 1.0 becomes 32768, one more than 16 bits can hold; the clamp makes it 32767
        // instead of letting it wrap to a negative value.
        return int16_t(std::clamp(q, -32768L, 32767L));
    };
    for (size_t i = 0; i < audio.Frames(); ++i) {
        frames[2 * i] = quantise(audio.left[i]);
        frames[2 * i + 1] = quantise(audio.right[i]);
    }
    const sf_count_t written = sf_writef_short(file, frames.data(), sf_count_t(audio.Frames()));
    // The message is copied now because the handle is gone after sf_close.
    const std::string writeError = sf_strerror(file);
    const int closed = sf_close(file);
    std::error_code ec;
    if (written != sf_count_t(audio.Frames()) || closed != 0) {
        engine::Log::Error(path + ": cannot write: " + writeError);
        std::filesystem::remove(part, ec);
        return false;
    }
    std::filesystem::rename(part, path, ec);
    if (ec) {
        engine::Log::Error(path + ": cannot put the file in place: " + ec.message());
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

std::optional<Stereo> ReadWav(const std::string& path, int* sampleRate, Stereo* tail) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        engine::Log::Error(path + ": cannot read: " + sf_strerror(nullptr));
        return std::nullopt;
    }
    if (info.channels < 1 || info.channels > 2) {
        sf_close(file);
        engine::Log::Error(path + ": has " + std::to_string(info.channels) + " channels; only mono and stereo are read");
        return std::nullopt;
    }
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_float(file, samples.data(), info.frames);
    size_t loopFrames = size_t(info.frames);
    SF_INSTRUMENT instrument{};
    // Only a forward loop from frame 0 is taken as a mark; an end beyond the file is cut to its
    // length.
    if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE && instrument.loop_count >= 1 &&
        instrument.loops[0].mode == SF_LOOP_FORWARD && instrument.loops[0].start == 0 && instrument.loops[0].end > 0)
        loopFrames = std::min(loopFrames, size_t(instrument.loops[0].end));
    sf_close(file);
    if (got != info.frames) {
        engine::Log::Error(path + ": ends early");
        return std::nullopt;
    }
    Stereo out(size_t(info.frames));
    for (size_t i = 0; i < out.Frames(); ++i) {
        out.left[i] = samples[i * size_t(info.channels)];
        // For mono this is the same sample as the left one; for stereo it is the second of the
        // pair.
        out.right[i] = samples[i * size_t(info.channels) + size_t(info.channels) - 1];
    }
    if (sampleRate) *sampleRate = info.samplerate;
    // The tail must be copied out before the resize below discards it.
    if (tail) {
        tail->left.assign(out.left.begin() + long(loopFrames), out.left.end());
        tail->right.assign(out.right.begin() + long(loopFrames), out.right.end());
    }
    out.left.resize(loopFrames);
    out.right.resize(loopFrames);
    return out;
}

}  // namespace synth
