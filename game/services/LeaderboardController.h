// LeaderboardController: signs the player in to the social leaderboard service
// when its screen set starts; a successful sign-in stores 1 under "Logged".
#pragma once
#include <functional>

#include "game/services/Singleton.h"

namespace game {

class LeaderboardController : public Singleton<LeaderboardController> {
    QUIV_COMPONENT(LeaderboardController)
public:
    std::function<void()> OnDataLoaded;  // no part of the game raises it
    // Runs `callback` (may be empty) once the platform reports the player signed in.
    void SignIn(std::function<void()> callback);

protected:
    void OnStarted() override { SignIn(nullptr); }
};

}  // namespace game
