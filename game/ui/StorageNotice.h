// StorageNotice: tells the player where they are, over the home screen and the
// stage alike, when this run's progress is not being kept.
//
// At the start: the preference store says the changes of this run will not be
// kept at all (a data folder that cannot be written to, or a saved game that
// could not be read and is left as it is).
// Later: a save failed (a full disk). The notice stays up while it does, the
// store keeps every value in memory, and the save is tried again every few
// seconds; once one goes through (space came back) the notice says so briefly
// and goes. The full reason is in the log; the screen gets the short form
// through a toast that never takes the pointer.
#pragma once
#include <string>

#include "engine/core/Catalogue.h"
#include "engine/core/Engine.h"
#include "game/widgets/UIToast.h"

namespace game {

class StorageNotice : public engine::Component {
    QUIV_COMPONENT(StorageNotice)
public:
    static constexpr const char* kTitle = engine::TrNoop("Changes will not be kept");
    static constexpr const char* kText = engine::TrNoop("The saved game cannot be written; the log says why.");
    static constexpr const char* kNotSavedTitle = engine::TrNoop("Progress not saved yet");
    static constexpr const char* kKeptText = engine::TrNoop("It is kept, and saved as soon as it can be.");
    static constexpr const char* kSavedTitle = engine::TrNoop("Progress saved again");
    static constexpr float kHoldSeconds = 8.0f;  // long enough to read twice
    static constexpr double kRetrySeconds = 5.0;

    engine::Ref<UIToast> toast;

    // What the notice says while saves fail: `why` is the system's error number.
    static std::string NotSavedText(int why);
    bool SavesFailing() const { return failing; }

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnLateFrame() override;

private:
    bool failing = false;
    double nextTry = 0;
};

}  // namespace game
