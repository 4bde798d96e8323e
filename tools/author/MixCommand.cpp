#include "tools/author/MixCommand.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/audio/AudioRecorder.h"
#include "engine/audio/ClipStream.h"
#include "engine/audio/SampleLanes.h"
#include "engine/core/Log.h"

namespace author {
namespace {

constexpr int kBlock = 4096;  // frames read, summed and written at a time

// The game's mixer at full volume sums its voices in order onto silence, so the same adds in the
// same order (ClipStream::AddTo, one stream after another) give its output to the bit.
// Four floats at a time (-O2 does not vectorise these loops).
using namespace engine::lanes;

void Clamp(float* mix, int64_t n) {
    const Float4 one = Float4{} + 1.0f;
    int64_t j = 0;
    for (; j + 4 <= n; j += 4) {
        Float4 v = Load4(mix + j);
        v = v > one ? one : v;
        Store4(mix + j, v < -one ? -one : v);
    }
    for (; j < n; ++j) {
        float v = mix[j];
        v = v > 1.0f ? 1.0f : v;
        mix[j] = v < -1.0f ? -1.0f : v;
    }
}

}  // namespace

int RunMix(const std::vector<std::string>& inputs, const std::string& out, bool raw) {
    if (inputs.empty()) {
        engine::Log::Error("quiv-author mix: no input files");
        return 1;
    }
    if (out.empty()) {
        engine::Log::Error("quiv-author mix: no output file (--out)");
        return 1;
    }
    std::vector<std::unique_ptr<engine::ClipStream>> streams;
    for (const std::string& path : inputs) {
        streams.push_back(engine::ClipStream::Open(path));
        if (!streams.back()) {
            engine::Log::Error("quiv-author mix: cannot use input " + path);  // the reason is logged just before
            return 1;
        }
    }
    // Through the game's master bus, one of the recorder's own: the output stays aligned with the
    // inputs and as long as the longest (the recorder makes up for the bus's look-ahead).
    engine::AudioRecorder recorder(false);
    if (!recorder.Start(out, {.ownBus = !raw, .whole = true})) return 1;  // the reason is logged
    // A stream can still fail part way (a damaged block, too long): then no half-written mix is left
    // and what was at `out` stays.
    auto abandon = [&](const std::string& why) {
        recorder.Abandon();
        engine::Log::Error("quiv-author mix: " + why + "; nothing was replaced");
        return 1;
    };
    std::vector<float> mix(2 * size_t(kBlock));
    std::vector<bool> ended(streams.size(), false);
    int64_t written = 0;
    for (size_t live = streams.size(); live > 0;) {
        std::fill(mix.begin(), mix.end(), 0.0f);
        int64_t frames = 0;
        for (size_t i = 0; i < streams.size(); ++i) {
            if (ended[i]) continue;
            const int64_t got = streams[i]->AddTo(mix.data(), kBlock);
            if (got < 0) return abandon("cannot use input " + inputs[i]);
            frames = std::max(frames, got);
            if (got < kBlock) {
                ended[i] = true;
                --live;
                streams[i].reset();  // its file closes now
            }
        }
        if (frames == 0) break;
        if (raw) Clamp(mix.data(), 2 * frames);
        recorder.Write(mix.data(), int(frames), written);
        written += frames;
        if (!recorder.IsRecording()) return abandon(out + " is incomplete");
    }
    // Pushes out what the bus's look-ahead still holds, and puts the file in place once it is whole.
    if (!recorder.Stop()) {
        engine::Log::Error("quiv-author mix: writing failed, nothing was replaced: " + recorder.Failure());
        return 1;
    }
    if (recorder.FramesWritten() != written) {
        engine::Log::Error("quiv-author mix: " + out + " is incomplete");
        return 1;
    }
    return 0;
}

}  // namespace author
