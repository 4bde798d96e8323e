// The mix file (and the share codes to be built on its reader): any text is read
// or refused naming the file, never thrown out of; what is read stays inside the
// bounds of a take, and writes back to a text that reads the same.
#include <algorithm>

#include "game/takes/MixFile.h"
#include "tests/fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string text(fuzz::Text(data, size));
    game::MixFile mix;
    std::string error;
    if (!game::ParseMixFile(text, "take.quivmix", mix, error)) {
        QUIV_FUZZ_CHECK(error.rfind("take.quivmix: ", 0) == 0, "a refusal names the file");
        QUIV_FUZZ_CHECK(error.size() < 1000, "a refusal is short, whatever the file holds");
        return 0;
    }
    const int64_t end = mix.recording.firstSample + mix.recording.frames;
    QUIV_FUZZ_CHECK(end <= int64_t(48000) * 24 * 3600, "a take ends within a day");
    QUIV_FUZZ_CHECK(mix.actions.size() <= 100000 && mix.sounds.size() <= 100000, "a take's count of entries");
    for (const game::StageAction& a : mix.actions) {
        QUIV_FUZZ_CHECK(a.at.unscaled <= double(end) / 48000 + 30, "no action far past the take");
        if (a.kind == game::StageActionKind::Drop)
            QUIV_FUZZ_CHECK(a.beatId >= 0 && size_t(a.beatId) < mix.beats.size(), "a drop names a listed beat");
    }
    for (const game::MixSound& s : mix.sounds) QUIV_FUZZ_CHECK(s.source >= 0 && s.source <= 8, "a sound's source");
    game::MixFile back;
    std::string again;
    QUIV_FUZZ_CHECK(game::ParseMixFile(game::MixFileText(mix), "again.quivmix", back, again), "what is read writes back readable");
    QUIV_FUZZ_CHECK(game::MixFileText(back) == game::MixFileText(mix), "and the same");
    return 0;
}
