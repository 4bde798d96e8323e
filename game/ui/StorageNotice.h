// StorageNotice: tells the player on the home screen, once the screen is up,
// that this run's changes will not be kept (the preference store says why:
// a data folder that cannot be written to, or a saved game that could not be
// read and is left as it is). The full reason is in the log; the screen gets
// the short form through a toast that never takes the pointer.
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
    static constexpr float kHoldSeconds = 8.0f;  // long enough to read twice

    engine::Ref<UIToast> toast;

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
};

}  // namespace game
