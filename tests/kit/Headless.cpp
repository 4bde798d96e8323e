// Every test runs headless, whether CTest starts it or a developer runs the test
// program by hand: SDL's dummy video and audio drivers, unless the environment
// already names others (a test that needs a real one sets it with kit::ScopedEnv).
// The programs the tests start inherit the same.
#include <cstdlib>

namespace {
const bool kHeadless = [] {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace
