#include "tests/kit/JackServer.h"

#include <jack/jack.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/kit/Process.h"

extern char** environ;

namespace kit {

bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

namespace {
jack_client_t* OpenOn(const std::string& server, const char* name) {
    jack_status_t status{};
    return jack_client_open(name, jack_options_t(JackNoStartServer | JackServerName), &status, server.c_str());
}
void Quiet(const char*) {}

// A client registers, activates and runs a cycle on it: the server is wholly up.
bool Serves(const std::string& server) {
    jack_client_t* c = OpenOn(server, "quiv-test-probe");
    if (!c) return false;
    static std::atomic<int> cycles;
    cycles = 0;
    jack_set_process_callback(c, [](jack_nframes_t, void*) { ++cycles; return 0; }, nullptr);
    bool ok = jack_activate(c) == 0 && WaitFor([] { return cycles.load() > 2; }, 2.0);
    if (ok) jack_deactivate(c);
    jack_client_close(c);
    return ok;
}
}  // namespace

JackServer::JackServer(int rate, int period) {
    jack_set_error_function(&Quiet);
    jack_set_info_function(&Quiet);
    if (!OnPath("jackd")) {
        why = "jackd is not installed (scripts/setup installs it); the tests against a real JACK server are skipped";
        return;
    }
    // JACK keeps at most 8 servers in its registry, and the entry of one that was killed stays
    // until a server of the same name comes: the tests take names from a small pool (quiv-test-N,
    // one no running server has). Two dummy servers starting side by side make clients fail to
    // register now and then (libjack's status "server error"), so the tests' servers run one at
    // a time, machine-wide, under a lock file held for the server's life.
    lock = open("/tmp/quiv-test-jackd.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0 || !WaitFor([&] { return flock(lock, LOCK_EX | LOCK_NB) == 0; }, 240.0)) {
        why = "another test's JACK server kept /tmp/quiv-test-jackd.lock for 4 minutes";
        return;
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string candidate = "quiv-test-" + std::to_string(slot);
        if (jack_client_t* c = OpenOn(candidate, "quiv-test-probe")) {  // a server outside the tests has the name
            jack_client_close(c);
            continue;
        }
        if (Spawn(candidate, rate, period)) return;
    }
    if (why.empty()) why = "no JACK test server could be started";
}

bool JackServer::Spawn(const std::string& candidate, int rate, int period) {
    std::vector<std::string> args = {"jackd", "-n", candidate, "-d", "dummy", "-r", std::to_string(rate), "-p", std::to_string(period)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = -1;
    const int rc = posix_spawnp(&child, "jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        why = "cannot start jackd";
        return false;
    }
    // Up once a client can register on it; a server that ends at once lost the name to another test.
    bool ended = false;
    const bool up = WaitFor([&] {
        if (Serves(candidate)) return true;
        int status = 0;
        ended = waitpid(child, &status, WNOHANG) == child;
        return ended;
    }, 10.0);
    if (up && !ended) {
        pid = child;
        name = candidate;
        return true;
    }
    if (!ended) {
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
    }
    why = "jackd did not come up as \"" + candidate + "\" within 10 s";
    return false;
}

JackServer::~JackServer() {
    Stop();
    if (lock >= 0) close(lock);  // the next test's server may start
}

void JackServer::Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5.0)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

void JackServer::Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

JackRecorder::JackRecorder(const std::string& server, double seconds) {
    const size_t n = size_t(std::ceil(seconds * 48000));
    left.assign(n, 0.0f);
    right.assign(n, 0.0f);
    client = OpenOn(server, "quiv-test-recorder");
    if (!client) return;
    ports[0] = jack_port_register(client, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ports[1] = jack_port_register(client, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, &JackRecorder::Process, this);
    jack_on_shutdown(client, [](void* self) { static_cast<JackRecorder*>(self)->gone.store(true); }, this);
    if (!ports[0] || !ports[1] || jack_activate(client) != 0) {
        jack_client_close(client);
        client = nullptr;
    }
}

JackRecorder::~JackRecorder() {
    // After its server died, libjack crashes closing a second client of the process (the first
    // one's close let go of what they shared): the dead client is left to the exit.
    if (!client || gone.load()) return;
    jack_deactivate(client);
    jack_client_close(client);
}

bool JackRecorder::Connect(const std::vector<std::string>& sources) {
    if (!client) return false;
    for (size_t i = 0; i < sources.size() && i < 2; ++i)
        if (jack_connect(client, sources[i].c_str(), jack_port_name(ports[i])) != 0) return false;
    return true;
}

int64_t JackRecorder::Now() const { return client ? int64_t(jack_frame_time(client)) : -1; }

int JackRecorder::Process(uint32_t n, void* self) {
    auto* r = static_cast<JackRecorder*>(self);
    const int64_t now = int64_t(jack_last_frame_time(r->client));
    if (r->first.load(std::memory_order_relaxed) < 0) r->first.store(now, std::memory_order_release);
    // Each block at its own cycle's frame: a cycle the server skipped stays a gap of silence, so
    // sample i is always server frame first + i.
    const int64_t at = now - r->first.load(std::memory_order_relaxed);
    const auto* a = static_cast<const float*>(jack_port_get_buffer(r->ports[0], n));
    const auto* b = static_cast<const float*>(jack_port_get_buffer(r->ports[1], n));
    const int64_t take = std::clamp<int64_t>(int64_t(r->left.size()) - at, 0, n);
    for (int64_t i = 0; i < take; ++i) {
        r->left[size_t(at + i)] = a[i];
        r->right[size_t(at + i)] = b[i];
    }
    if (take > 0) r->frames.store(at + take, std::memory_order_release);
    return 0;
}

int64_t JackRecorder::FirstAbove(float threshold, int64_t from, int channel) const {
    const int64_t base = FirstFrame();
    if (base < 0) return -1;
    const std::vector<float>& s = Channel(channel);
    const int64_t n = Frames();
    for (int64_t i = std::max<int64_t>(0, from - base); i < n; ++i)
        if (std::fabs(s[size_t(i)]) > threshold) return base + i;
    return -1;
}

}  // namespace kit
