// The shop's items, the daily bonus and the levels (items.json): any text gives
// content and its problems, each naming the file, never an exception.
#include "game/layout/ItemContent.h"
#include "tests/fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const game::ItemContent items = game::ReadItemContent(fuzz::Text(data, size), "items.json");
    for (const std::string& p : items.Problems) QUIV_FUZZ_CHECK(p.rfind("items.json", 0) == 0, "a problem names the file");
    return 0;
}
