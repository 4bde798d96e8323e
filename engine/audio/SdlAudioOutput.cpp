#include "engine/audio/SdlAudioOutput.h"

#include <SDL.h>     // the audio device
#include <unistd.h>  // dup, dup2: the sound library's own complaints are kept off stderr

#include <cstdio>

#include "engine/audio/MixerRate.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// While SDL looks for a device, the library under it (ALSA) writes its own lines to stderr
// when there is none: a screenful of noise before our one warning says the same. They go
// to a scratch file instead and into the log as information (quiv.log, --verbose).
class HeldErrors {
public:
    HeldErrors() {
        std::fflush(stderr);
        file = std::tmpfile();
        saved = file ? dup(STDERR_FILENO) : -1;
        if (saved >= 0 && dup2(fileno(file), STDERR_FILENO) < 0) {
            close(saved);
            saved = -1;
        }
    }
    ~HeldErrors() {
        if (saved >= 0) {
            std::fflush(stderr);
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
        if (!file) return;
        std::string text;
        std::rewind(file);
        char chunk[512];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && text.size() < 16384;) text.append(chunk, n);
        std::fclose(file);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (!text.empty()) Log::Info("audio: the sound library said:\n" + text);
    }
    HeldErrors(const HeldErrors&) = delete;
    HeldErrors& operator=(const HeldErrors&) = delete;

private:
    std::FILE* file = nullptr;
    int saved = -1;
};

}  // namespace

bool SdlAudioOutput::Open(int frames, RenderFn fn, void* u) {
    Close();
    render = fn;
    user = u;
    HeldErrors held;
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
