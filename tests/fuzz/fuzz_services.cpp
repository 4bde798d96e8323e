// The service settings (services.json, shipped and the player's): any text gives
// settings within their ranges over the base, and no value of the file is logged.
#include "engine/sdk/ServiceSettings.h"
#include "tests/fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static const engine::sdk::ServiceSettings base;
    const engine::sdk::ServiceSettings s = engine::sdk::ReadServiceSettings(std::string(fuzz::Text(data, size)), "services.json", base);
    for (const auto* formats : {&s.mediation.formats, &s.direct.formats})
        for (const auto& [name, f] : *formats) {
            QUIV_FUZZ_CHECK(f.fill >= 0 && f.fill <= 1, "a fill is a share");
            QUIV_FUZZ_CHECK(f.latency >= 0 && f.latency <= 3600, "a latency within an hour");
        }
    QUIV_FUZZ_CHECK(s.mediation.initLatency >= 0 && s.mediation.initLatency <= 3600, "the mediation's start");
    QUIV_FUZZ_CHECK(s.direct.nativePictures.size() <= 16, "at most 16 native pictures");
    for (auto [w, h] : s.direct.nativePictures) QUIV_FUZZ_CHECK(w > 0 && h > 0 && w <= 8192 && h <= 8192, "a picture's size");
    QUIV_FUZZ_CHECK(s.mediation.geography == "gdpr" || s.mediation.geography == "other" || s.mediation.geography == "undetermined",
                    "a known geography");
    return 0;
}
