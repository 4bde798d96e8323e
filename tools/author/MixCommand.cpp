#include "tools/author/MixCommand.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/MasterBus.h"
#include "engine/core/Log.h"

namespace author {
namespace {

// Decoding dominates the run, and the files are independent: one thread each, up to the cores there are.
std::vector<std::shared_ptr<const engine::AudioClip>> DecodeAll(const std::vector<std::string>& inputs) {
    std::vector<std::shared_ptr<const engine::AudioClip>> clips(inputs.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < inputs.size(); i = next++) clips[i] = engine::AudioClip::Load(inputs[i]);
    };
    const size_t threads = std::min<size_t>(inputs.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return clips;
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
    const auto clips = DecodeAll(inputs);
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!clips[i]) {
            engine::Log::Error("quiv-author mix: cannot use input " + inputs[i]);  // the reason is logged just before
            return 1;
        }
    }

    engine::AudioSystem audio({.device = engine::AudioConfig::Offline, .maxPlayers = int(clips.size()), .masterBus = !raw});
    std::vector<std::shared_ptr<engine::AudioPlayer>> players;
    int64_t longest = 0;
    for (const auto& clip : clips) {
        auto player = audio.CreatePlayer();
        player->SetClip(clip);
        player->Play();  // outside a timed call: at the next sample, which is sample 0
        players.push_back(std::move(player));
        longest = std::max(longest, clip->Frames() + clip->TailFrames());
    }
    if (!raw) longest += engine::MasterBus::kLookahead;
    if (!audio.StartRecording(out)) return 1;  // the reason is logged
    audio.RenderUntilFrame(longest);
    const bool complete = audio.IsRecording() && audio.Stats().framesRendered == longest;
    audio.StopRecording();
    if (!complete) {
        engine::Log::Error("quiv-author mix: " + out + " is incomplete");
        return 1;
    }
    return 0;
}

}  // namespace author
