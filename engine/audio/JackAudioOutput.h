// JackAudioOutput: Quiv as a JACK client with two output ports, left and right.
//
// The server sets the buffer size and the rate. At 48 kHz the render function fills the
// ports directly; at any other rate the 48 kHz stereo mix is resampled once to the server's
// rate with libsoxr (logged when it opens). The process callback neither blocks nor
// allocates: every buffer is sized at Open for the largest block JACK may ask for.
//
// A server that goes away calls the shutdown handler: Lost() turns true and the caller
// closes the output and carries on without it (AudioSystem does).
//
//   JackAudioOutput out;                  // the server named by $JACK_DEFAULT_SERVER, else "default"
//   if (!out.Open(0, &RenderInto, this)) Log::Warning(out.Error());
//   out.Start();                           // activates and connects to the playback ports
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"

struct _jack_client;
struct _jack_port;

namespace engine {

class JackAudioOutput final : public AudioOutput {
public:
    // `clientName`: the name the client asks for (the server may add a number).
    // `connect`: Start connects the ports to the server's physical playback ports.
    // `server`: the JACK server's name; "": $JACK_DEFAULT_SERVER, else "default".
    explicit JackAudioOutput(std::string clientName = "quiv", bool connect = true, std::string server = "");
    ~JackAudioOutput() override;
    JackAudioOutput(const JackAudioOutput&) = delete;
    JackAudioOutput& operator=(const JackAudioOutput&) = delete;

    // `bufferFrames` is ignored: the server's period is what the mixer renders.
    bool Open(int bufferFrames, RenderFn render, void* user) override;
    void Start() override;
    void Close() override;
    bool Lost() const override { return lost.load(std::memory_order_acquire); }
    uint32_t Id() const override { return 0; }
    int BufferFrames() const override { return bufferFrames; }
    const std::string& Name() const override { return name; }
    const std::string& Error() const override { return error; }
    // From inside the render function: the server's frame time of the block's first frame.
    int64_t BlockDeviceFrame() const override { return blockFrame; }
    // Any thread: 48 kHz frames since the block being played began, from the server's frame
    // counter (never past the block); -1 while closed.
    int64_t FramesIntoBlock() const override;

    int ServerRate() const { return serverRate; }
    bool Resampling() const { return resampler != nullptr; }
    std::string ClientName() const;  // as the server registered it ("quiv", "quiv-01", ...); "" when closed
    std::string PortName(int channel) const;  // "client:out_left" / "client:out_right"

    // True when a JACK server answers (not started for the question).
    static bool ServerRunning(const std::string& server = "");

private:
    static int Process(uint32_t frames, void* self);
    static void Shutdown(void* self);
    static int BufferSize(uint32_t frames, void* self);
    void Fill(float* left, float* right, int frames);

    std::string clientName;
    bool connect;
    std::string server;
    _jack_client* client = nullptr;
    _jack_port* ports[2] = {nullptr, nullptr};
    RenderFn render = nullptr;
    void* user = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> lost{false};
    int bufferFrames = 0;
    int serverRate = 0;
    int64_t blockFrame = 0;          // audio thread
    std::vector<float> mix;          // 48 kHz interleaved, one render
    std::vector<float> resampled;    // server rate, interleaved, what is left over between blocks
    int resampledFrames = 0;
    void* resampler = nullptr;       // soxr_t, only when the server is not at 48 kHz
    std::string name = "JACK";
    std::string error;
};

}  // namespace engine
