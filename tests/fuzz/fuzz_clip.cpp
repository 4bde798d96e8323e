// Audio clips (WAV, FLAC, Ogg Vorbis, whatever the decoder recognises): any
// file gives no clip, or a clip the mixer can play: one or two channels,
// within the length guard, finite samples pinned to the clip's bound.
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "tests/fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string path = fuzz::Scratch() + "/clip";
    fuzz::WriteFile(path, fuzz::Text(data, size));
    const auto clip = engine::AudioClip::Load(path);
    if (!clip) return 0;
    QUIV_FUZZ_CHECK(clip->Channels() == 1 || clip->Channels() == 2, "mono or stereo");
    QUIV_FUZZ_CHECK(clip->Frames() > 0 && clip->Frames() <= engine::AudioClip::kMaxFrames, "within the length guard");
    QUIV_FUZZ_CHECK(clip->Samples().size() == size_t(clip->Frames()) * size_t(clip->Channels()), "whole frames");
    QUIV_FUZZ_CHECK(clip->TailFrames() >= 0 && clip->TailFrames() <= clip->Frames(), "a tail within the clip");
    for (const float v : clip->Samples()) QUIV_FUZZ_CHECK(std::fabs(v) <= 64.0f, "finite and pinned");
    for (const float v : clip->Tail()) QUIV_FUZZ_CHECK(std::fabs(v) <= 64.0f, "finite and pinned");
    return 0;
}
