// LoadPlan: how one ad load of a stand-in will end, decided when it starts
// from the format's settings (failure injection first, then the fill rate),
// so a run under one seed repeats exactly.
#pragma once
#include <string>

#include "engine/core/Random.h"
#include "engine/sdk/ServiceSettings.h"

namespace engine::sdk {

struct LoadPlan {
    bool answers = true;   // false: the load never calls back
    double due = 0;        // when it answers, on the stand-ins' clock
    bool filled = false;
    std::string error;     // when not filled
    int code = 0;
};

// `loads` counts the loads of this format so far (the injected error's count applies to the first ones).
inline LoadPlan PlanLoad(const FormatSettings& f, int& loads, Random& rng, double now) {
    LoadPlan p;
    p.due = now + f.latency;
    ++loads;
    if (f.noCallback) {
        p.answers = false;
        return p;
    }
    if (!f.loadError.empty() && (f.loadErrorCount < 0 || loads <= f.loadErrorCount)) {
        p.error = f.loadError;
        p.code = -1;
        return p;
    }
    // One draw per load whatever the rate, so changing a rate does not shift the later draws.
    const float draw = rng.Value();
    p.filled = f.fill >= 1 || double(draw) < f.fill;
    if (!p.filled) {
        p.error = "No fill";
        p.code = 204;
    }
    return p;
}

}  // namespace engine::sdk
