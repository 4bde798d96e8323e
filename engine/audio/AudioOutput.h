// AudioOutput: a playback device as the audio system sees it (48 kHz, stereo,
// 32-bit float). SdlAudioOutput and JackAudioOutput are the real ones; tests put a scripted one in its
// place to lose a device and bring one back at will.
//
// The device calls `render` from its own thread for every buffer it wants, from
// Start until Close; Close returns once the last call has ended, so from then on
// the caller may render on its own thread. Open may be called again after Close.
//
//   std::unique_ptr<AudioOutput> out = std::make_unique<SdlAudioOutput>();
//   if (!out->Open(512, &RenderInto, this)) Log::Warning(out->Error());
//   out->Start();
//   if (out->Lost()) { out->Close(); out->Open(512, &RenderInto, this); ... }
#pragma once
#include <cstdint>
#include <string>

namespace engine {

class AudioOutput {
public:
    using RenderFn = void (*)(void* user, float* stereo, int frames);

    virtual ~AudioOutput() = default;

    virtual bool Open(int bufferFrames, RenderFn render, void* user) = 0;  // the default output, paused; false: see Error()
    virtual void Start() = 0;                                               // the render calls begin
    virtual void Close() = 0;
    virtual bool Lost() const = 0;          // the open device went away (unplugged, its sound server ended)
    virtual uint32_t Id() const = 0;        // the window system's id for it, as its device events name it; 0 when closed
    virtual int BufferFrames() const = 0;   // what the device granted
    virtual const std::string& Name() const = 0;   // for messages
    virtual const std::string& Error() const = 0;  // why the last Open failed
    // A device with a frame counter of its own (JACK): from inside the render function, the device's
    // frame of the block's first frame; from any thread, the 48 kHz frames played of the current
    // block. -1: the device has none (the caller interpolates on the wall clock).
    virtual int64_t BlockDeviceFrame() const { return -1; }
    virtual int64_t FramesIntoBlock() const { return -1; }
};

}  // namespace engine
