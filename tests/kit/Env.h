// Sets (or removes) an environment variable for as long as it lives, then puts
// back what was there, unset included.
//
//   kit::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
//   kit::ScopedEnv noHome("HOME", std::nullopt);
//   kit::ScopedEnv home("HOME");  ...  home.Set("/tmp/x");   // changed later, put back at the end
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace kit {

class ScopedEnv {
public:
    // Keeps the value as it is for now.
    explicit ScopedEnv(std::string name) : name(std::move(name)) {
        if (const char* old = std::getenv(this->name.c_str())) saved = old;
    }
    ScopedEnv(std::string name, const std::optional<std::string>& value) : ScopedEnv(std::move(name)) { Set(value); }
    ~ScopedEnv() { Set(saved); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Changes the value again; the one from before the guard still comes back at the end.
    void Set(const std::optional<std::string>& value) const {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }

private:
    std::string name;
    std::optional<std::string> saved;
};

}  // namespace kit
