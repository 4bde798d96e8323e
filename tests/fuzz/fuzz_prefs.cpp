// The preference file: whatever prefs.json holds, a load either takes it or
// leaves it aside, and a store that loaded saves a file that loads back the same.
#include "engine/core/PrefStore.h"
#include "engine/core/JsonRecord.h"
#include "tests/fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string dir = fuzz::Scratch() + "/prefs";
    fuzz::Clear(dir);
    fuzz::WriteFile(dir + "/prefs.json", fuzz::Text(data, size));
    {
        engine::PrefStore store;
        store.Load(dir);
        for (const std::string& key : store.Keys()) QUIV_FUZZ_CHECK(engine::PrefStore::IsUtf8(key), "keys are UTF-8");
        if (!store.WhyNotKept().empty()) return 0;
        const auto before = store.ToTypedJson();
        store.SetInt("fuzz.touched", 1);  // something to save
        QUIV_FUZZ_CHECK(store.Save(), "a loaded store saves");
        engine::PrefStore again;
        QUIV_FUZZ_CHECK(again.Load(dir), "what was saved loads");
        QUIV_FUZZ_CHECK(again.WhyNotKept().empty(), "what was saved is kept");
        again.DeleteKey("fuzz.touched");
        auto expected = before;
        expected.erase("fuzz.touched");
        QUIV_FUZZ_CHECK(again.ToTypedJson() == expected, "a save loads back with the same values");
    }
    return 0;
}
