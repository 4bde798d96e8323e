/*
 * On successful sign-in, runs the caller's callback before storing "Logged", so the callback still
 * reads the previous value; failure does neither.
 */
#include "game/services/LeaderboardController.h"

#include "engine/core/PrefStore.h"
#include "engine/sdk/Social.h"

namespace game {

void LeaderboardController::SignIn(std::function<void()> callback) {
    engine::sdk::Social::Get().Authenticate([callback](bool ok) {
        if (!ok) return;
        if (callback) callback();
        engine::Prefs().SetInt("Logged", 1);
    });
}

}  // namespace game
