#include "engine/audio/SdlAudioOutput.h"

#include <SDL.h>  // the audio device

#include "engine/audio/MixerRate.h"

namespace engine {

bool SdlAudioOutput::Open(int frames, RenderFn fn, void* u) {
    Close();
    render = fn;
    user = u;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("cannot start SDL audio: ") + SDL_GetError();
        return false;
    }
    subsystem = true;
    name = "default output";
    SDL_AudioSpec want{};
    want.freq = kMixerRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(frames);
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts, so the mixer always runs at 48 kHz stereo float.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = std::string("cannot open an audio device: ") + SDL_GetError();
        Close();
        return false;
    }
    bufferFrames = have.samples;
    // The name of what "default" is right now, where the backend can tell (SDL 2.24 on).
    char* found = nullptr;
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(&found, &spec, 0) == 0 && found) name = found;
    SDL_free(found);
    return true;
}

void SdlAudioOutput::Start() {
    if (device != 0) SDL_PauseAudioDevice(device, 0);
}

// SDL stops calling back once it notices the device is gone, and marks it stopped.
bool SdlAudioOutput::Lost() const { return device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED; }

void SdlAudioOutput::Close() {
    if (device != 0) SDL_CloseAudioDevice(device);  // waits for a running callback
    device = 0;
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem = false;
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    out->render(out->user, reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

}  // namespace engine
