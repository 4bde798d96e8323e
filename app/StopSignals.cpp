#include "app/StopSignals.h"

#include <csignal>

namespace app {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

void Note(int signal) { stopSignal = signal; }

}  // namespace

void InstallStopSignals() {
    struct sigaction action{};
    action.sa_handler = Note;
    // SA_RESTART: a read or a write the signal interrupts goes on (a take's file is not cut short);
    // SA_RESETHAND: the next one of the same kind has its default effect.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, s);
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

int StopSignal() { return stopSignal; }

std::string StopSignalName(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signal);
    }
}

}  // namespace app
