#include "game/ui/StorageNotice.h"

#include "engine/core/Catalogue.h"
#include "engine/core/PrefStore.h"

namespace game {

void StorageNotice::OnStarted() {
    if (!toast || engine::Prefs().WhyNotKept().empty()) return;
    toast->HoldSeconds = kHoldSeconds;
    toast->Show("<b>" + engine::Tr(kTitle) + "</b>\n" + engine::Tr(kText));
}

void StorageNotice::ListFields(engine::FieldVisitor& f) { f.Ref("toast", toast); }

}  // namespace game
