// AudioCore: what the audio system and its players share, on the main thread.
//
// It owns the mixer, hands out voices, stamps commands with their issue order,
// and keeps every clip a voice may still read alive until the mixer has applied
// the command that let go of it and no tail or fade of the voice reads it (so
// a clip is never freed under the audio thread, and never freed *on* it).
// Players hold it by shared pointer, so a player that outlives its AudioSystem
// stays harmless.
//
// Internal to engine/audio; game code uses AudioSystem and AudioPlayer.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"

namespace engine {

class AudioClip;

class AudioCore {
public:
    AudioCore(int voices, int commandCapacity, int latencyFrames);

    Mixer& GetMixer() { return mixer; }
    const Mixer& GetMixer() const { return mixer; }
    int LatencyFrames() const { return latencyFrames; }
    int64_t DroppedCommands() const { return dropped; }  // commands refused by a full queue, in all

    int AcquireVoice();  // -1 when every voice is taken
    // Stops the voice (not before `lastSample`, the sample of its owner's last command), lets go
    // of `clip` once the mixer is done with it, and then frees the voice.
    void ReleaseVoice(int voice, std::shared_ptr<const AudioClip> clip, int64_t lastSample);
    // Stamps and queues a command; false (logged) when the queue is full. Inside a stamp it is
    // held until the stamp ends (and true).
    bool Send(AudioCommand& command);
    // Opens a stamp, or joins the one open: the commands sent until the matching EndStamp go to
    // the mixer together, followed by a Stamp command of the id returned.
    uint64_t BeginStamp();
    void EndStamp();
    uint64_t OpenStamp() const { return openStamp; }  // 0 when none is open
    // Where untimed commands take effect: the next sample rendered (AudioCommand::kImmediate), or this one.
    int64_t UntimedSample() const { return untimedAt; }
    void SetUntimedSample(int64_t sample) { untimedAt = sample; }
    // Keeps `clip` until `voice` has applied command `seq`.
    void Retire(std::shared_ptr<const AudioClip> clip, int voice, uint64_t seq);
    // Frees what the mixer no longer needs; called every frame.
    void Sweep();

private:
    struct Retired {
        std::shared_ptr<const AudioClip> clip;
        int voice;
        uint64_t seq;
    };
    struct Releasing {
        int voice;
        int64_t lastSample;
        uint64_t seq;  // 0 until its Release command got into the queue
    };
    bool Applied(int voice, uint64_t seq) const;

    Mixer mixer;
    int latencyFrames;
    uint64_t nextSeq = 1;
    int stampDepth = 0;
    uint64_t openStamp = 0;
    std::vector<AudioCommand> held;  // sent inside the open stamp
    int64_t untimedAt = AudioCommand::kImmediate;
    bool queueFull = false;
    int64_t dropped = 0;
    std::vector<int> freeVoices;
    std::vector<Releasing> releasing;
    std::vector<Retired> retired;
};

}  // namespace engine
