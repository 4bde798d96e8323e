/*
 * Finds the frame at which a sound file's loop ends, and makes FLAC copies of 16-bit WAVs that
 * keep this marker. WriteFlacCopy reads the WAV with ReadShorts, writes a temporary file, reads
 * that back the same way and renames it only if samples, marker and sample rate agree.
 * LoopMarkerOf serves both reads, so the comment made by LoopMarkerComment is checked too.
 */
#include "engine/audio/LoopMarker.h"

#include <sndfile.h>  // the sampler chunk and the comment string

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace {
constexpr std::string_view kCommentKey = "loop-end=";
}

int64_t LoopMarkerOf(SNDFILE* file) {
    SF_INSTRUMENT instrument{};
    if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE && instrument.loop_count >= 1 &&
        instrument.loops[0].mode == SF_LOOP_FORWARD && instrument.loops[0].start == 0)
        return int64_t(instrument.loops[0].end);
    const char* comment = sf_get_string(file, SF_STR_COMMENT);
    if (!comment) return -1;
    const std::string_view text(comment, std::strlen(comment));
    if (text.substr(0, kCommentKey.size()) != kCommentKey) return -1;
    const std::string_view digits = text.substr(kCommentKey.size());
    int64_t frames = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), frames);
    // The rest must be one positive number: "loop-end=48000" gives 48000, while "loop-end=48000x",
    // "loop-end=" and "loop-end=0" give -1.
    if (error != std::errc{} || end != digits.data() + digits.size() || frames <= 0) return -1;
    return frames;
}

std::string LoopMarkerComment(int64_t frames) { return std::string(kCommentKey) + std::to_string(frames); }

namespace {
// Closes the handle on every way out of a scope. Code that closes it by hand must null `file`, or
// it would be closed twice.
struct Closing {
    SNDFILE* file = nullptr;
    ~Closing() {
        if (file) sf_close(file);
    }
};

// `info` must come in zeroed, as libsndfile asks for reading. Other sample formats are converted
// to short, so success does not show that the file was 16-bit; WriteFlacCopy checks that itself.
bool ReadShorts(const std::string& path, SF_INFO& info, std::vector<short>& samples, int64_t& loop, std::string& why) {
    Closing in{sf_open(path.c_str(), SFM_READ, &info)};
    if (!in.file) {
        why = path + ": " + sf_strerror(nullptr);
        return false;
    }
    samples.resize(size_t(info.frames) * size_t(info.channels));
    if (sf_readf_short(in.file, samples.data(), info.frames) != info.frames) {
        why = path + ": " + sf_strerror(in.file);
        return false;
    }
    loop = LoopMarkerOf(in.file);
    return true;
}
}  // namespace

bool WriteFlacCopy(const std::string& wav, const std::string& flac, std::string& why) {
    SF_INFO info{};
    std::vector<short> samples;
    int64_t loop = -1;
    if (!ReadShorts(wav, info, samples, loop, why)) return false;
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) {
        why = wav + ": not a 16-bit WAV";
        return false;
    }
    const std::string temporary = flac + ".part";
    {
        SF_INFO out{};
        out.samplerate = info.samplerate;
        out.channels = info.channels;
        out.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        Closing copy{sf_open(temporary.c_str(), SFM_WRITE, &out)};
        if (!copy.file) {
            why = temporary + ": " + sf_strerror(nullptr);
            return false;
        }
        // Strings go into the header: set before the first frame.
        if (loop > 0) sf_set_string(copy.file, SF_STR_COMMENT, LoopMarkerComment(loop).c_str());
        if (sf_writef_short(copy.file, samples.data(), info.frames) != info.frames) {
            why = temporary + ": " + sf_strerror(copy.file);
            std::remove(temporary.c_str());
            return false;
        }
        // Closed by hand because the last data may be written only now, and the destructor would
        // drop the result.
        if (sf_close(copy.file) != 0) {
            copy.file = nullptr;
            why = temporary + ": not written whole";
            std::remove(temporary.c_str());
            return false;
        }
        copy.file = nullptr;
    }
    SF_INFO back{};
    std::vector<short> again;
    int64_t loopAgain = -1;
    if (!ReadShorts(temporary, back, again, loopAgain, why) || again != samples || loopAgain != loop ||
        back.samplerate != info.samplerate) {
        // ReadShorts sets `why` only when it fails, so its message is kept and a mismatch gets
        // this one.
        if (why.empty()) why = temporary + ": reads back other than " + wav;
        std::remove(temporary.c_str());
        return false;
    }
    // On POSIX systems this replaces an older copy in one step, so a half-written file never
    // stands under the final name.
    if (std::rename(temporary.c_str(), flac.c_str()) != 0) {
        // Built before std::remove, which may change errno.
        why = flac + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
