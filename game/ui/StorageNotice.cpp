/*
 * Turns the state of the preference store into toasts. One check at the start covers a run whose
 * changes will not be kept; after that, every frame compares the store's save problem with the
 * flag left by the frame before. That flag decides whether a retry is due and whether a notice
 * goes up, changes its text or gives way to the good news.
 */
#include "game/ui/StorageNotice.h"

#include <cerrno>

#include "engine/core/Catalogue.h"
#include "engine/core/PrefStore.h"

namespace game {

std::string StorageNotice::NotSavedText(int why) {
    const char* reason = why == ENOSPC || why == EDQUOT || why == EFBIG ? engine::TrNoop("The disk is full.")
                         : why == EROFS ? engine::TrNoop("The data folder has become read-only.")
                         : why == EACCES || why == EPERM ? engine::TrNoop("The data folder may no longer be written to.")
                         : why == ENOENT || why == ENOTDIR ? engine::TrNoop("The data folder is gone.")
                                                           : engine::TrNoop("The saved game cannot be written.");
    return "<b>" + engine::Tr(kNotSavedTitle) + "</b>\n" + engine::Tr(reason) + " " + engine::Tr(kKeptText);
}

void StorageNotice::OnStarted() {
    if (!toast || engine::Prefs().WhyNotKept().empty()) return;
    toast->HoldSeconds = kHoldSeconds;
    toast->Show("<b>" + engine::Tr(kTitle) + "</b>\n" + engine::Tr(kText));
}

void StorageNotice::OnLateFrame() {
    engine::PrefStore& prefs = engine::Prefs();
    if (!prefs.WhyNotKept().empty()) return;  // nothing will be saved this run, as said at the start
    const double now = GetEngine().GetClock().UnscaledTime();
    // Tests the flag of the previous frame, so a failure first seen at 10 s is retried from 15 s
    // on, then from 20 s.
    if (failing && now >= nextTry) {
        nextTry = now + kRetrySeconds;
        prefs.Save();
    }
    const bool fails = !prefs.SaveProblem().empty();
    if (fails && toast) {
        const std::string text = NotSavedText(prefs.SaveProblemCode());
        // Shows the toast on the first failing frame or when the reason changes, not anew on every
        // frame.
        if (!failing || toast->Message() != text) {
            toast->HoldSeconds = 1e9f;  // up until a save goes through
            toast->Show(text);
        }
    }
    if (fails && !failing) nextTry = now + kRetrySeconds;
    if (!fails && failing && toast) {
        toast->HoldSeconds = kHoldSeconds / 2;
        toast->Show("<b>" + engine::Tr(kSavedTitle) + "</b>");
    }
    // Stays last, because the tests above need the previous frame's value.
    failing = fails;
}

void StorageNotice::ListFields(engine::FieldVisitor& f) {
    f.Ref("toast", toast);
    f.Value("savesFailing", failing);
}

}  // namespace game
