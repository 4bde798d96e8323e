#include "engine/audio/AudioRecorder.h"

#include <fcntl.h>     // O_CLOEXEC for the temporary of a whole take
#include <sndfile.h>   // writing FLAC and Ogg Vorbis
#include <sys/stat.h>  // what is at a whole take's path, and its size when written
#include <unistd.h>    // fsync, close, unlink, getpid

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/audio/MasterBus.h"
#include "engine/audio/MixerRate.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr size_t kRingSeconds = 4;  // how long the writer may stall before blocks are lost
constexpr auto kWriterNap = std::chrono::milliseconds(5);
constexpr double kFlacLevel = 0.0;  // libsndfile's 0..1 over FLAC's levels 0..8: the quickest
static_assert(std::endian::native == std::endian::little, "WAV samples are written as they are in memory");
// The audio thread copies the game's bus at a take's first sample: a copy that never allocates.
static_assert(std::is_trivially_copyable_v<MasterBus>, "the bus is copied on the audio thread");

constexpr int kChannels = 2;
constexpr int kFrameBytes = kChannels * int(sizeof(float));
// RIFF header (12), fmt chunk (8 + 18), fact chunk (8 + 4), data chunk header (8).
constexpr long kFactAt = 12 + 8 + 18 + 8, kDataSizeAt = kFactAt + 4 + 4, kHeaderBytes = kDataSizeAt + 4;
// The sizes in a WAV header are 32-bit, which limits the data: (4294967295 - 58) / 8 gives
// 536870904 frames, a little over three hours at 48 kHz.
constexpr int64_t kMostFrames = (int64_t(UINT32_MAX) - kHeaderBytes) / kFrameBytes;

// Writes the value and moves the caller's pointer past it; memcpy because the header's fields need
// not be aligned.
void Put16(unsigned char*& p, uint16_t v) {
    std::memcpy(p, &v, 2);
    p += 2;
}
void Put32(unsigned char*& p, uint32_t v) {
    std::memcpy(p, &v, 4);
    p += 4;
}

// The header for `frames` frames of stereo 32-bit float at the mixer rate.
void Header(unsigned char (&h)[kHeaderBytes], int64_t frames) {
    // The cast holds as long as `frames` is at most kMostFrames. 48000 frames give 384000 bytes of
    // data.
    const uint32_t data = uint32_t(frames * kFrameBytes);
    unsigned char* p = h;
    std::memcpy(p, "RIFF", 4), p += 4;
    // The RIFF size leaves out its own tag and size field, the first 8 bytes: 384050 for those
    // 48000 frames.
    Put32(p, uint32_t(kHeaderBytes - 8) + data);
    std::memcpy(p, "WAVEfmt ", 8), p += 8;
    Put32(p, 18);
    Put16(p, 3);  // IEEE float
    Put16(p, kChannels);
    Put32(p, uint32_t(kMixerRate));
    Put32(p, uint32_t(kMixerRate * kFrameBytes));
    Put16(p, kFrameBytes);
    Put16(p, 32);
    Put16(p, 0);  // no more format bytes; the field itself is what readers look for
    std::memcpy(p, "fact", 4), p += 4;
    Put32(p, 4);
    Put32(p, uint32_t(frames));
    std::memcpy(p, "data", 4), p += 4;
    Put32(p, data);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int SndfileFormat(RecordFormat f) {
    return f == RecordFormat::Flac ? SF_FORMAT_FLAC | SF_FORMAT_PCM_24  // FLAC holds integers only
                                   : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
}
}  // namespace

std::optional<RecordFormat> RecordFormatNamed(std::string_view name) {
    const std::string n = Lower(name);
    if (n == "wav") return RecordFormat::Wav;
    if (n == "flac") return RecordFormat::Flac;
    if (n == "ogg") return RecordFormat::Ogg;
    return std::nullopt;
}

const char* RecordFormatName(RecordFormat f) {
    switch (f) {
        case RecordFormat::Flac: return "flac";
        case RecordFormat::Ogg: return "ogg";
        case RecordFormat::Wav: break;
    }
    return "wav";
}

const char* RecordExtension(RecordFormat f) {
    switch (f) {
        case RecordFormat::Flac: return ".flac";
        case RecordFormat::Ogg: return ".ogg";
        case RecordFormat::Wav: break;
    }
    return ".wav";
}

std::optional<RecordFormat> RecordFormatOfPath(const std::string& p) {
    const size_t dot = p.find_last_of('.');
    // A dot followed by a slash belongs to a folder, not to the file: "takes.old/kick" has no
    // extension.
    if (dot == std::string::npos || p.find('/', dot) != std::string::npos) return std::nullopt;
    const std::string ext = Lower(std::string_view(p).substr(dot + 1));
    if (ext == "oga") return RecordFormat::Ogg;
    return RecordFormatNamed(ext);
}

AudioRecorder::AudioRecorder(bool t, bool w, const MasterBus* l)
    : threaded(t),
      ownWriter(t && w),
      live(l),
      seed(l ? std::make_unique<MasterBus>() : nullptr),
      samples(threaded ? kRingSeconds * kMixerRate * 2 : 2),
      headers(threaded ? 4096 : 2),
      scratch(8192) {}

AudioRecorder::~AudioRecorder() { Stop(); }

bool AudioRecorder::Start(const std::string& p, RecordOptions options) {
    Stop();
    {
        std::lock_guard lock(failureLock);
        failure.clear();
    }
    failureCode.store(0, std::memory_order_relaxed);
    format = options.format;
    lastWhole = false;
    temporary.clear();
    fd = -1;
    std::string writeTo = p;
    auto cannot = [&](const std::string& why, int code) {
        Log::Error("cannot write recording " + p + ": " + why);
        {
            std::lock_guard lock(failureLock);
            failure = p + ": " + why;
        }
        failureCode.store(code != 0 ? code : EIO, std::memory_order_release);
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (!temporary.empty()) ::unlink(temporary.c_str());
        temporary.clear();
        return false;
    };
    // A file this Start made and could not write to is not left as a take (a device is left alone).
    auto removeMade = [&] {
        struct stat made {};
        if (temporary.empty() && ::stat(writeTo.c_str(), &made) == 0 && S_ISREG(made.st_mode)) ::unlink(writeTo.c_str());
    };
    if (options.whole) {
        // Beside the file a link names, and only over a regular file (or none): a device or a pipe
        // is written as it is, since a rename would put a file in its place.
        std::string real = p;
        struct stat info {};
        if (::lstat(p.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            if (char* resolved = ::realpath(p.c_str(), nullptr)) {
                real = resolved;
                std::free(resolved);
            }
        const bool exists = ::stat(real.c_str(), &info) == 0;
        if (!exists || S_ISREG(info.st_mode)) {
            std::string temp = real + std::string(AtomicFile::kTempInfix) + std::to_string(::getpid()) + "-XXXXXX";
            fd = ::mkostemp(temp.data(), O_CLOEXEC);
            if (fd < 0) return cannot(std::string("no temporary file beside it: ") + std::strerror(errno), errno);
            ::fchmod(fd, exists ? info.st_mode & 07777 : 0644);
            temporary = writeTo = temp;
        }
    }
    if (options.format == RecordFormat::Wav) {
        std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : std::fopen(writeTo.c_str(), "wb");
        if (f) fd = -1;  // the stream has it now
        unsigned char header[kHeaderBytes];
        Header(header, 0);
        if (!f || std::fwrite(header, 1, sizeof header, f) != sizeof header) {
            const int code = errno;
            if (f) std::fclose(f);
            if (f) removeMade();
            return cannot(std::strerror(code), code);
        }
        wav = f;
        framesInHeader = 0;
    } else {
        SF_INFO info{};
        info.samplerate = kMixerRate;
        info.channels = kChannels;
        info.format = SndfileFormat(options.format);
        SNDFILE* f = fd >= 0 ? sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE) : sf_open(writeTo.c_str(), SFM_WRITE, &info);
        if (!f) return cannot(sf_strerror(nullptr), errno);
        // Past full scale an integer format would wrap round; clip instead.
        sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        if (options.format == RecordFormat::Flac) {
            // The lightest FLAC level: some 10 % larger than the default, and much quicker to encode.
            double level = kFlacLevel;
            sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        }
        file = f;
    }
    path = p;
    bus = options.ownBus || live ? std::make_unique<MasterBus>() : nullptr;
    skip = bus ? MasterBus::kLookahead : 0;
    fresh.store(options.ownBus, std::memory_order_relaxed);
    if (++generation == 0) ++generation;  // 0 means "not recording"
    failed.store(false, std::memory_order_relaxed);
    firstFrame.store(-1, std::memory_order_relaxed);
    framesWritten.store(0, std::memory_order_relaxed);
    framesCaptured.store(0, std::memory_order_relaxed);
    if (threaded) {
        dropped.store(0, std::memory_order_relaxed);
        if (ownWriter) {
            writerStop.store(false, std::memory_order_relaxed);
            writer = std::thread([this] { WriterLoop(); });
        }
        armed.store(generation, std::memory_order_release);
    }
    return true;
}

bool AudioRecorder::Stop() { return Finish(true); }

void AudioRecorder::Abandon() {
    const bool inPlace = (file || wav) && temporary.empty();
    Finish(false);
    struct stat info {};
    if (inPlace && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
}

bool AudioRecorder::Finish(bool keep) {
    if (threaded) {
        armed.store(0, std::memory_order_release);
        if (writer.joinable()) {
            writerStop.store(true, std::memory_order_release);
            writer.join();  // it drains what arrived first; a block in flight now lands later and is thrown away
        } else {
            DrainRing();
        }
    }
    if (!file && !wav) return lastWhole;
    // The bus's look-ahead still holds the take's last frames: push them out with silence.
    for (int left = bus ? MasterBus::kLookahead : 0; left > 0 && keep && !failed.load(std::memory_order_acquire);) {
        const int n = std::min(left, int(scratch.size() / 2));
        std::fill(scratch.begin(), scratch.begin() + 2 * n, 0.0f);
        if (!Emit(scratch.data(), n)) break;
        left -= n;
    }
    bool ok = Close() && keep;
    if (!temporary.empty()) {
        if (ok) ok = CheckWhole();
        if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
            const int code = errno;
            Fail("cannot put it in place: " + std::string(std::strerror(code)), code);
            ok = false;
        }
        if (ok) {
            std::string error;
            const size_t slash = path.rfind('/');
            AtomicFile::SyncFolder(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash), error);
        } else {
            ::unlink(temporary.c_str());
        }
        temporary.clear();
    }
    bus.reset();
    fresh.store(false, std::memory_order_relaxed);
    lastWhole = ok;
    return ok;
}

std::string AudioRecorder::Failure() const {
    std::lock_guard lock(failureLock);
    return failure;
}

// Rewrites the whole header for the frames written so far, then returns to the end of the file,
// where the next block must go. With the flush, a recording that is cut off stays readable up to
// the last rewrite.
bool AudioRecorder::WriteSizes() {
    unsigned char header[kHeaderBytes];
    const int64_t frames = framesWritten.load(std::memory_order_acquire);
    Header(header, frames);
    const bool ok = std::fseek(wav, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, wav) == sizeof header &&
                    std::fseek(wav, 0, SEEK_END) == 0 && std::fflush(wav) == 0;
    if (ok) framesInHeader = frames;
    return ok;
}

bool AudioRecorder::Close() {
    bool ok = !failed.load(std::memory_order_acquire);
    auto fail = [&](const std::string& why, int code) {
        if (ok) Fail("cannot finish the file: " + why, code);
        ok = false;
    };
    if (wav) {
        if (!WriteSizes()) fail(std::strerror(errno), errno);
        else if (!temporary.empty() && ::fsync(fileno(wav)) != 0) fail(std::strerror(errno), errno);
        if (std::fclose(wav) != 0) fail(std::strerror(errno), errno);
        wav = nullptr;
    }
    if (file) {
        // FLAC writes its header's length and its last block here.
        if (const int error = sf_close(file); error != 0) fail(sf_error_number(error), EIO);
        file = nullptr;
    }
    if (fd >= 0) {
        if (::fsync(fd) != 0) fail(std::strerror(errno), errno);
        if (::close(fd) != 0) fail(std::strerror(errno), errno);
        fd = -1;
    }
    armed.store(0, std::memory_order_release);
    return ok;
}

bool AudioRecorder::CheckWhole() {
    const int64_t expected = framesWritten.load(std::memory_order_acquire);
    int64_t found = -1;
    if (format == RecordFormat::Wav) {
        struct stat info {};
        if (::stat(temporary.c_str(), &info) == 0) found = (int64_t(info.st_size) - kHeaderBytes) / kFrameBytes;
    } else {
        // The encoder's word is not enough (libsndfile's FLAC close reports no failed write): decode it.
        SF_INFO info{};
        if (SNDFILE* f = sf_open(temporary.c_str(), SFM_READ, &info)) {
            found = 0;
            for (sf_count_t n; (n = sf_readf_float(f, scratch.data(), sf_count_t(scratch.size() / 2))) > 0;) found += n;
            sf_close(f);
        }
    }
    if (found == expected) return true;
    Fail("the file written holds " + std::to_string(std::max<int64_t>(found, 0)) + " of its " +
             std::to_string(expected) + " frames (the disk may be full)",
         ENOSPC);
    return false;
}

void AudioRecorder::Fail(const std::string& why, int code) {
    Log::Error("recording " + path + " stopped: " + why);
    {
        std::lock_guard lock(failureLock);
        if (failure.empty()) failure = path + ": " + why;
    }
    if (code != 0) failureCode.store(code, std::memory_order_release);
    failed.store(true, std::memory_order_release);
    armed.store(0, std::memory_order_release);
}

bool AudioRecorder::WriteFile(float* stereo, int64_t frames, int64_t first) {
    if ((!file && !wav) || failed.load(std::memory_order_relaxed)) return false;
    int64_t expected = -1;
    firstFrame.compare_exchange_strong(expected, first, std::memory_order_acq_rel);
    return Emit(stereo, frames);
}

bool AudioRecorder::Emit(float* stereo, int64_t frames) {
    if (bus) {
        bus->Process(stereo, int(frames));
        const int64_t late = std::min(skip, frames);  // what the bus gave before the take's first sample came out
        skip -= late;
        stereo += 2 * late;
        frames -= late;
        if (frames == 0) return true;
    }
    if (wav) {
        const int64_t done = framesWritten.load(std::memory_order_relaxed);
        if (done + frames > kMostFrames) {
            Fail("a WAV file holds at most 4 GiB (about three hours)");
            return false;
        }
        if (std::fwrite(stereo, size_t(kFrameBytes), size_t(frames), wav) != size_t(frames)) {
            Fail(std::string("cannot write: ") + std::strerror(errno), errno);
            return false;
        }
        framesWritten.fetch_add(frames, std::memory_order_acq_rel);
        if (done + frames - framesInHeader >= kMixerRate && !WriteSizes()) {
            Fail(std::string("cannot write: ") + std::strerror(errno), errno);
            return false;
        }
        return true;
    }
    if (sf_writef_float(file, stereo, frames) != frames) {
        Fail(std::string("cannot write: ") + sf_strerror(file), errno != 0 ? errno : EIO);
        return false;
    }
    framesWritten.fetch_add(frames, std::memory_order_acq_rel);
    return true;
}

void AudioRecorder::Write(const float* stereo, int frames, int64_t first) {
    if ((!file && !wav) || frames <= 0 || failed.load(std::memory_order_relaxed)) return;
    if (threaded) {
        // The device is gone and this thread renders: the blocks keep their order through the ring.
        const uint32_t g = armed.load(std::memory_order_acquire);
        if (g == 0) return;
        for (int at = 0; at < frames;) {
            const int n = std::min(frames - at, int(scratch.size() / 2));
            while (!Push(stereo + 2 * at, n, first + at, g)) {
                if (!ownWriter) DrainRing();
                else std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            at += n;
        }
        return;
    }
    framesCaptured.fetch_add(frames, std::memory_order_relaxed);
    if (FollowsLive() && seededFor.load(std::memory_order_relaxed) != generation) {
        *bus = *live;  // this thread renders: the game's bus as it meets the take's first sample
        seededFor.store(generation, std::memory_order_relaxed);
    }
    for (int at = 0; at < frames;) {
        const int n = std::min(frames - at, int(scratch.size() / 2));
        std::copy(stereo + 2 * at, stereo + 2 * (at + n), scratch.begin());
        if (!WriteFile(scratch.data(), n, first + at)) return;
        at += n;
    }
}

bool AudioRecorder::Push(const float* stereo, int frames, int64_t first, uint32_t g) {
    // Room for both parts first, so a block never goes in half.
    if (samples.FreeSpace() < size_t(frames) * 2 || headers.FreeSpace() < 1) return false;
    // The take's first block: the game's bus as it meets it, for the writer's bus to go on from
    // (`live` is processed on this thread, after this call).
    const bool seeds = FollowsLive() && seededFor.load(std::memory_order_relaxed) != g;
    if (seeds) {
        *seed = *live;
        seededFor.store(g, std::memory_order_relaxed);
    }
    samples.Push(stereo, size_t(frames) * 2);
    headers.Push({g, frames, first, seeds});  // after the seed: the writer sees it once it has the header
    framesCaptured.fetch_add(frames, std::memory_order_relaxed);
    return true;
}

// Does not wait for the writer: when the ring has no room the whole block is dropped and its
// frames counted, and DrainRing reports the loss. `armed` is read once, so the number checked is
// also the one stamped on the block.
void AudioRecorder::Capture(const float* stereo, int frames, int64_t first) {
    const uint32_t g = armed.load(std::memory_order_acquire);
    if (g == 0 || frames <= 0) return;
    if (!Push(stereo, frames, first, g)) dropped.fetch_add(frames, std::memory_order_relaxed);
}

void AudioRecorder::Drain() {
    // With an own writer thread this does nothing, as the rings must not be emptied from two
    // threads at once.
    if (threaded && !ownWriter) DrainRing();
}

void AudioRecorder::DrainRing() {
    if (!threaded) return;
    BlockHeader h;
    while (headers.Pop(h)) {
        const bool keep = (file || wav) && h.generation == generation;
        if (keep && h.seeded && bus) *bus = *seed;
        size_t left = size_t(h.frames) * 2;
        int64_t first = h.first;
        while (left > 0) {
            const size_t n = samples.Pop(scratch.data(), std::min(left, scratch.size()));
            if (n == 0) break;  // cannot happen: the samples go in before their header
            if (keep) WriteFile(scratch.data(), int64_t(n / 2), first);
            first += int64_t(n / 2);
            left -= n;
        }
    }
    const int64_t lost = dropped.exchange(0, std::memory_order_relaxed);
    if (lost > 0 && (file || wav))
        Log::Warning("recording " + path + ": " + std::to_string(lost) +
                     " frames were lost because the writer fell behind");
}

void AudioRecorder::WriterLoop() {
    while (!writerStop.load(std::memory_order_acquire)) {
        DrainRing();
        std::this_thread::sleep_for(kWriterNap);
    }
    // One more pass for blocks that arrived during the last nap, before the stop flag was seen.
    DrainRing();
}

}  // namespace engine
