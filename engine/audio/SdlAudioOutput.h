// SdlAudioOutput: the SDL2 playback device (48 kHz, stereo, 32-bit float).
//
// Opens the default output and calls a render function from SDL's audio thread
// for every buffer the device wants. Opening fails cleanly (false, with the
// reason in Error()) when there is no usable device; the caller then goes on
// silent. SDL converts to whatever the hardware takes, so the render function
// always sees 48 kHz stereo float. Each Open starts SDL's audio afresh, so a
// reopen after a loss finds whatever device is now the default.
//
//   SdlAudioOutput out;
//   if (!out.Open(512, &RenderInto, this)) Log::Warning(out.Error());
//   out.Start();
//   // RenderInto(this, buffer, frames) now runs on the audio thread
//   out.Close();     // returns once the callback has stopped for good
#pragma once
#include <cstdint>
#include <string>

#include "engine/audio/AudioOutput.h"

namespace engine {

class SdlAudioOutput final : public AudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override { Close(); }
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool Open(int bufferFrames, RenderFn render, void* user) override;  // opened paused
    void Start() override;                                               // the callback begins to run
    void Close() override;
    bool Lost() const override;
    uint32_t Id() const override { return device; }
    bool IsOpen() const { return device != 0; }
    int BufferFrames() const override { return bufferFrames; }
    const std::string& Name() const override { return name; }
    const std::string& Error() const override { return error; }

private:
    static void Callback(void* self, uint8_t* stream, int bytes);

    uint32_t device = 0;
    bool subsystem = false;
    int bufferFrames = 0;
    RenderFn render = nullptr;
    void* user = nullptr;
    std::string name = "default output";
    std::string error;
};

}  // namespace engine
