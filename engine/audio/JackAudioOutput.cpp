/*
 * Plays a caller's 48 kHz stereo render function through a JACK client, resampling when the server
 * runs at another rate. Open sets up the client, ports, buffers and callbacks, and Start activates
 * the client. From then on JACK drives Process, which has Fill call the render function as blocks
 * need it. The callbacks and the calling side share two atomics: `running` lets Process render,
 * `lost` says the client is no longer usable. Close undoes Open, and Open itself starts with it.
 */
#include "engine/audio/JackAudioOutput.h"

#include <jack/jack.h>
#include <soxr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/audio/MixerRate.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kMaxFrames = 8192;       // the largest period JACK offers
constexpr int kResampleChunk = 64;     // 48 kHz frames rendered per step while resampling

// libjack prints its own complaints (no server, ...) on stderr; they go to the log instead.
void JackError(const char* text) { Log::Info(std::string("audio: JACK said: ") + text); }
void JackInfo(const char* text) { Log::Info(std::string("audio: JACK: ") + text); }

// The handlers belong to the whole process, so a static's one-time initialisation sets them once,
// however many outputs are opened. This has to come before the first jack_client_open, whose
// complaints would otherwise reach stderr.
void QuietJack() {
    static const bool set = [] {
        jack_set_error_function(&JackError);
        jack_set_info_function(&JackInfo);
        return true;
    }();
    (void)set;
}

}  // namespace

// Opens a client without ever starting a server for it.
static jack_client_t* OpenClient(const std::string& name, const std::string& server, jack_status_t& status) {
    if (server.empty()) return jack_client_open(name.c_str(), JackNoStartServer, &status);
    return jack_client_open(name.c_str(), jack_options_t(JackNoStartServer | JackServerName), &status, server.c_str());
}

static std::string ServerLabel(const std::string& server) {
    if (!server.empty()) return server;
    const char* env = std::getenv("JACK_DEFAULT_SERVER");
    return env && *env ? env : "default";
}

JackAudioOutput::JackAudioOutput(std::string c, bool connectPorts, std::string s)
    : clientName(std::move(c)), connect(connectPorts), server(std::move(s)) {}

JackAudioOutput::~JackAudioOutput() { Close(); }

// Asks by registering a client and closing it at once, so a server that refuses the client also
// counts as not running.
bool JackAudioOutput::ServerRunning(const std::string& server) {
    QuietJack();
    jack_status_t status{};
    jack_client_t* probe = OpenClient("quiv-probe", server, status);
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}

bool JackAudioOutput::Open(int, RenderFn fn, void* u) {
    Close();
    QuietJack();
    render = fn;
    user = u;
    // Cleared only after Close, which reads `lost` to decide whether to deactivate the old client.
    lost.store(false);
    jack_status_t status{};
    client = OpenClient(clientName, server, status);
    if (!client) {
        error = (status & JackServerFailed) ? "no JACK server \"" + ServerLabel(server) + "\" is running"
                                            : "cannot register with the JACK server \"" + ServerLabel(server) + "\" (status 0x" +
                                                  [&] { char b[16]; std::snprintf(b, sizeof b, "%x", unsigned(status)); return std::string(b); }() + ")";
        return false;
    }
    name = "JACK " + ServerLabel(server) + " (" + jack_get_client_name(client) + ")";
    ports[0] = jack_port_register(client, "out_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    ports[1] = jack_port_register(client, "out_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!ports[0] || !ports[1]) {
        error = "cannot register the JACK output ports";
        Close();
        return false;
    }
    serverRate = int(jack_get_sample_rate(client));
    bufferFrames = int(jack_get_buffer_size(client));
    if (bufferFrames > kMaxFrames) {
        error = "the JACK period of " + std::to_string(bufferFrames) + " frames is over " + std::to_string(kMaxFrames);
        Close();
        return false;
    }
    // Sized once for the largest period: the process callback never allocates.
    mix.assign(size_t(kMaxFrames + kResampleChunk) * 2, 0.0f);
    // Room for 16640 frames. Fill adds to it only while it holds less than a block, at most 8191
    // frames, so at least 8449 are free at each step.
    resampled.assign(size_t(2 * kMaxFrames + 4 * kResampleChunk) * 2, 0.0f);
    resampledFrames = 0;
    // Close left `resampler` null, and at equal rates it stays null, which is how Fill knows to
    // copy straight through.
    if (serverRate != kMixerRate) {
        soxr_error_t e = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        resampler = soxr_create(kMixerRate, serverRate, 2, &e, &io, &q, nullptr);
        if (!resampler) {
            error = std::string("cannot resample to the JACK server's ") + std::to_string(serverRate) + " Hz: " + (e ? e : "soxr");
            Close();
            return false;
        }
        Log::Info("audio: the JACK server runs at " + std::to_string(serverRate) + " Hz; the 48 kHz mix is resampled to it");
    }
    // Set before activation, since JACK takes no process callback for an active client. Each gets
    // `this`, so the object must outlive the client.
    jack_set_process_callback(client, &JackAudioOutput::Process, this);
    jack_set_buffer_size_callback(client, &JackAudioOutput::BufferSize, this);
    jack_on_shutdown(client, &JackAudioOutput::Shutdown, this);
    return true;
}

void JackAudioOutput::Start() {
    if (!client) return;
    // Set before activating, because Process may run before jack_activate returns and would then
    // write silence.
    running.store(true, std::memory_order_release);
    if (jack_activate(client) != 0) {
        Log::Warning("audio: cannot activate the JACK client");
        // Tells the caller through Lost(), and keeps Close from deactivating a client that never
        // became active.
        lost.store(true, std::memory_order_release);
        return;
    }
    if (!connect) return;
    // Connecting needs an active client, so it comes last. Playback ports are inputs as JACK sees
    // them: they take in what this client puts out.
    const char** playback = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    if (!playback) return;
    // The list ends in null: with a single playback port only the left channel is connected.
    for (int c = 0; c < 2 && playback[c]; ++c) jack_connect(client, jack_port_name(ports[c]), playback[c]);
    jack_free(playback);
}

// Works with nothing open and when called twice. It leaves `error` and `lost` as they are, so a
// failed Open keeps its message.
void JackAudioOutput::Close() {
    running.store(false, std::memory_order_release);
    if (client) {
        // After a shutdown the server is gone: closing only frees what the library holds.
        if (!lost.load()) jack_deactivate(client);  // waits for a running callback
        jack_client_close(client);
    }
    client = nullptr;
    ports[0] = ports[1] = nullptr;
    // Only after the client is closed, as Fill uses the resampler on JACK's thread.
    if (resampler) soxr_delete(static_cast<soxr_t>(resampler));
    resampler = nullptr;
}

std::string JackAudioOutput::ClientName() const { return client ? jack_get_client_name(client) : ""; }

std::string JackAudioOutput::PortName(int channel) const {
    return client && ports[channel & 1] ? jack_port_name(ports[channel & 1]) : "";
}

int64_t JackAudioOutput::FramesIntoBlock() const {
    if (!client || lost.load(std::memory_order_acquire)) return -1;
    const int64_t since = std::clamp<int64_t>(jack_frames_since_cycle_start(client), 0, bufferFrames);
    // At 44100 Hz, 441 server frames become 441 * 48000 / 44100 = 480 mixer frames.
    return serverRate == kMixerRate ? since : since * kMixerRate / std::max(1, serverRate);
}

int JackAudioOutput::BufferSize(uint32_t frames, void* self) {
    auto* out = static_cast<JackAudioOutput*>(self);
    // Larger than the buffers made at Open: those blocks stay silent (Process).
    out->bufferFrames = int(frames);
    return 0;
}

// Only flags change here: closing the client is left to whoever sees Lost(), outside JACK's own
// callback.
void JackAudioOutput::Shutdown(void* self) {
    auto* out = static_cast<JackAudioOutput*>(self);
    out->running.store(false, std::memory_order_release);
    out->lost.store(true, std::memory_order_release);
}

int JackAudioOutput::Process(uint32_t frames, void* self) {
    auto* out = static_cast<JackAudioOutput*>(self);
    auto* left = static_cast<float*>(jack_port_get_buffer(out->ports[0], frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(out->ports[1], frames));
    // Silence has to be written out, since the port buffers may hold old samples.
    if (!out->running.load(std::memory_order_acquire) || int(frames) > kMaxFrames) {
        std::memset(left, 0, frames * sizeof(float));
        std::memset(right, 0, frames * sizeof(float));
        return 0;
    }
    // Stored before Fill, so the render function reads this block's time through BlockDeviceFrame.
    out->blockFrame = int64_t(jack_last_frame_time(out->client));
    out->Fill(left, right, int(frames));
    return 0;
}

// With a resampler, what one block leaves over starts the next. At 44100 Hz a step of 64 frames
// gives about 58.8, so once the resampler's start-up delay is past, a first block of 1024 frames
// takes about 18 steps and leaves some 34 frames.
void JackAudioOutput::Fill(float* left, float* right, int frames) {
    if (!resampler) {
        render(user, mix.data(), frames);
        for (int i = 0; i < frames; ++i) {
            left[i] = mix[size_t(2 * i)];
            right[i] = mix[size_t(2 * i + 1)];
        }
        return;
    }
    // Render 48 kHz steps until the resampler has given a whole server block.
    auto* soxr = static_cast<soxr_t>(resampler);
    const int capacity = int(resampled.size() / 2);
    // At most 4 * 8192 / 64 = 512 steps, so a resampler that gives nothing cannot hold the audio
    // thread for ever.
    for (int guard = 0; resampledFrames < frames && guard < 4 * kMaxFrames / kResampleChunk; ++guard) {
        render(user, mix.data(), kResampleChunk);
        size_t used = 0, made = 0;
        soxr_process(soxr, mix.data(), kResampleChunk, &used, resampled.data() + 2 * resampledFrames,
                     size_t(capacity - resampledFrames), &made);
        resampledFrames += int(made);
    }
    const int have = std::min(frames, resampledFrames);
    for (int i = 0; i < have; ++i) {
        left[i] = resampled[size_t(2 * i)];
        right[i] = resampled[size_t(2 * i + 1)];
    }
    for (int i = have; i < frames; ++i) left[i] = right[i] = 0.0f;
    // memmove, as the ranges can overlap: with 58 frames held and a block of 16, the last 42 move
    // down by 16.
    std::memmove(resampled.data(), resampled.data() + 2 * have, size_t(resampledFrames - have) * 2 * sizeof(float));
    resampledFrames -= have;
}

}  // namespace engine
