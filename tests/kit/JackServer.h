// A real JACK server for a test, and a client of the test's own that records ports.
//
// JackServer starts `jackd` with its dummy driver (48 kHz, 128-frame periods) under a
// server name no running server has (quiv-test-N), so parallel tests and other runs never
// meet, and ends it when it goes. Where jackd is not installed the test skips, saying so.
//
//   kit::JackServer server;
//   if (!server.Running()) GTEST_SKIP() << server.Why();
//   kit::JackRecorder rec(server.Name(), 4.0);      // up to 4 s of both channels
//   ASSERT_TRUE(rec.Connect({"quiv:out_left", "quiv:out_right"}));
//   ASSERT_TRUE(kit::WaitFor([&] { return rec.Frames() > 48000; }, 5.0));
#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

namespace kit {

// Polls `done` every millisecond for up to `seconds` of wall time (for what a real server does).
[[nodiscard]] bool WaitFor(const std::function<bool()>& done, double seconds);

class JackServer {
public:
    explicit JackServer(int rate = 48000, int period = 128);
    ~JackServer();  // ends it
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool Running() const { return pid > 0; }
    const std::string& Why() const { return why; }  // why it is not running
    const std::string& Name() const { return name; }
    void Kill();  // SIGKILL, as a server that crashes

private:
    static constexpr int kSlots = 6;
    bool Spawn(const std::string& name, int rate, int period);
    void Stop();

    pid_t pid = -1;
    int lock = -1;  // held while the name is ours
    std::string name, why;
};

// Records two ports from the first cycle it sees, each sample with the server's frame time
// of its cycle. The process callback only copies into what was allocated up front.
class JackRecorder {
public:
    JackRecorder(const std::string& server, double seconds);
    ~JackRecorder();
    JackRecorder(const JackRecorder&) = delete;
    JackRecorder& operator=(const JackRecorder&) = delete;

    bool Open() const { return client != nullptr; }
    bool Connect(const std::vector<std::string>& sources);  // one output port per input port, in order
    int64_t Frames() const { return frames.load(std::memory_order_acquire); }
    int64_t FirstFrame() const { return first.load(std::memory_order_acquire); }  // server frame of sample 0; -1 before
    const std::vector<float>& Channel(int c) const { return c == 0 ? left : right; }
    // The server's estimate of the frame playing now.
    int64_t Now() const;
    // The first sample at or after server frame `from` whose magnitude passes `threshold`: its
    // server frame, -1 if none was recorded.
    int64_t FirstAbove(float threshold, int64_t from = 0, int channel = 0) const;

private:
    static int Process(uint32_t n, void* self);

    _jack_client* client = nullptr;
    _jack_port* ports[2] = {nullptr, nullptr};
    std::vector<float> left, right;
    std::atomic<int64_t> frames{0};
    std::atomic<int64_t> first{-1};
    std::atomic<bool> gone{false};  // the server shut down: deactivating would touch what is gone
};

}  // namespace kit
