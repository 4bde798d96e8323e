// Haptics: the local stand-in for a phone's haptics plugin. A desktop has no
// vibration motor: a pulse goes to the device set with SetDevice (a test's
// recorder), else to a connected game controller's rumble, and is otherwise
// dropped. Played counts what was asked for, device or not. Main thread only.
//
//   engine::sdk::Haptics::Get().Play(engine::sdk::Haptic::Light);
//   engine::sdk::Haptics::Get().SetDevice([](engine::sdk::Haptic h) { ... });
#pragma once
#include <functional>

namespace engine::sdk {

// The pulses a phone's haptics plugin offers: three patterns, three impacts, the default pulse,
// a plain vibration and a selection tick.
enum class Haptic { Warning, Failure, Success, Light, Medium, Heavy, Default, Vibrate, Selection };

class Haptics {
public:
    using Device = std::function<void(Haptic)>;

    static Haptics& Get();
    // One pulse on the device, else on the first connected game controller; false when there is neither.
    bool Play(Haptic pattern);
    int Played() const { return played; }
    void SetDevice(Device d) { device = std::move(d); }
    void Reset() {
        device = nullptr;
        played = 0;
    }

private:
    Haptics() = default;
    Device device;
    int played = 0;
};

}  // namespace engine::sdk
