/*
 * Turns the conductor's last heard tick into a verse number and an elapsed time, and derives the
 * playhead, the flash and the lit mark from them. Only phase outlives a call, and it is written
 * afresh each time, so no error builds up over frames. Without a conductor the verse is -1, which
 * hides everything here.
 */
#include "game/stage/CycleMarks.h"

#include <algorithm>

#include "game/stage/BeatController.h"

namespace game {

void CycleMarks::Show() {
    const BeatController* beats = conductor.Get();
    // On the heard clock: the bar turns when the tick's sound is heard, not when it is sent.
    const int verse = beats ? beats->HeardVerse() : -1;
    const double since = beats ? GetEngine().GetClock().Time() - BeatController::HeardDelay() - beats->HeardTickTime() : 0;
    const double period = beats ? double(beats->Duration()) : 0;
    // A zero period gives 0 instead of a division by zero, and the clamp holds the playhead at the
    // end if the next tick is late. With since at a quarter of the period, phase is 0.25 and x is
    // -288 + 144 = -144.
    phase = verse < 0 ? -1.0f : period > 0 ? float(std::clamp(since / period, 0.0, 1.0)) : 0.0f;

    if (playhead) {
        playhead->SetActive(verse >= 0);
        if (verse >= 0) {
            const engine::Vec3 at = playhead->LocalPosition();
            playhead->SetLocalPosition({-Width / 2 + Width * phase, at.y, at.z});
        }
    }
    if (flash) {
        // Halfway through kFlashSeconds, at 0.15, alpha is 0.5.
        const float left = verse < 0 ? 0.0f : 1.0f - float(since) / kFlashSeconds;
        flash->Color.a = std::clamp(left, 0.0f, 1.0f);
    }

    // One mark per verse of the run (none for a single verse: nothing to tell apart).
    const int count = beats ? std::min<int>(beats->MaxVerseCount(), int(marks.size())) : 0;
    if (verses) verses->SetActive(count > 1);
    for (int i = 0; i < int(marks.size()); ++i) {
        engine::Image* mark = marks[size_t(i)].Get();
        if (!mark) continue;
        mark->GetObject().SetActive(i < count);
        if (i >= count) continue;
        mark->Sprite = i == verse ? MarkOn : MarkOff;
        const engine::Vec3 at = mark->GetObject().LocalPosition();
        // Centres the row on its parent: three marks stand at -34, 0 and 34, two at -17 and 17.
        mark->GetObject().SetLocalPosition({kVerseSpacing * (float(i) - float(count - 1) / 2), at.y, at.z});
    }
}

void CycleMarks::ListFields(engine::FieldVisitor& f) {
    f.Ref("conductor", conductor);
    f.Ref("playhead", playhead);
    f.Ref("flash", flash);
    f.Ref("verses", verses);
    f.Refs("marks", marks);
    f.Value("MarkOn", MarkOn);
    f.Value("MarkOff", MarkOff);
    f.Value("Width", Width);
    f.Value("phase", phase);
}

}  // namespace game
