// Social: the local stand-in for a social sign-in and leaderboard service.
// There is no outside service on the desktop: the local player signs in at
// once, and the leaderboard screen is a log line. Deterministic.
#pragma once
#include <functional>

namespace engine::sdk {

class Social {
public:
    static Social& Get();
    bool IsSignedIn() const { return signedIn; }
    // Calls done(true) once the local player is signed in, done(false) when sign-in is refused.
    void Authenticate(const std::function<void(bool)>& done);
    void ShowLeaderboard();
    void SetSignInAllowed(bool allowed) { allowSignIn = allowed; }  // tests and service settings
    void Reset() { signedIn = false; allowSignIn = true; }

private:
    bool signedIn = false;
    bool allowSignIn = true;
};

}  // namespace engine::sdk
