// SdlAudioOutput: the SDL2 playback device (48 kHz, stereo, 32-bit float).
//
// Opens the default output and calls a render function from SDL's audio thread
// for every buffer the device wants. Opening fails cleanly (false, with the
// reason in Error()) when there is no usable device; the caller then goes on
// silent. SDL converts to whatever the hardware takes, so the render function
// always sees 48 kHz stereo float.
//
//   SdlAudioOutput out;
//   if (!out.Open(512, &RenderInto, this)) Log::Warning(out.Error());
//   out.Start();
//   // RenderInto(this, buffer, frames) now runs on the audio thread
//   out.Close();     // returns once the callback has stopped for good
#pragma once
#include <cstdint>
#include <string>

namespace engine {

class SdlAudioOutput {
public:
    using RenderFn = void (*)(void* user, float* stereo, int frames);

    SdlAudioOutput() = default;
    ~SdlAudioOutput() { Close(); }
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool Open(int bufferFrames, RenderFn render, void* user);  // opened paused
    void Start();                                               // the callback begins to run
    void Close();
    bool IsOpen() const { return device != 0; }
    int BufferFrames() const { return bufferFrames; }  // what the device granted
    const std::string& Error() const { return error; }

private:
    static void Callback(void* self, uint8_t* stream, int bytes);

    uint32_t device = 0;
    bool subsystem = false;
    int bufferFrames = 0;
    RenderFn render = nullptr;
    void* user = nullptr;
    std::string error;
};

}  // namespace engine
