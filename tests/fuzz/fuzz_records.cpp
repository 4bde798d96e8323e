// The saved records: any text reads into a record (good members and elements
// kept, the rest named), and what a record writes reads back whole.
#include "game/services/GameData.h"
#include "tests/fuzz/FuzzKit.h"

namespace {
template <typename Record>
void RoundTrip(std::string_view text) {
    Record loaded;
    std::vector<std::string> problems;
    if (!engine::FromJson(text, loaded, &problems)) return;
    const std::string written = engine::ToJson(loaded);
    Record again;
    std::vector<std::string> second;
    QUIV_FUZZ_CHECK(engine::FromJson(written, again, &second), "a written record is JSON");
    QUIV_FUZZ_CHECK(second.empty(), "a written record has no problems");
    QUIV_FUZZ_CHECK(engine::ToJson(again) == written, "a written record reads back the same");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    RoundTrip<game::GameData>(fuzz::Text(data, size));
    RoundTrip<game::GameStats>(fuzz::Text(data, size));
    return 0;
}
