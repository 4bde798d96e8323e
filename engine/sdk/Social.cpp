/*
 * Keeps one process-wide sign-in flag, which Authenticate copies from allowSignIn before calling
 * back and ShowLeaderboard requires.
 */
#include "engine/sdk/Social.h"

#include "engine/core/Log.h"

namespace engine::sdk {

Social& Social::Get() {
    static Social social;
    return social;
}

void Social::Authenticate(const std::function<void(bool)>& done) {
    signedIn = allowSignIn;
    if (done) done(signedIn);
}

void Social::ShowLeaderboard() {
    if (signedIn) Log::Info("leaderboard shown");
}

}  // namespace engine::sdk
