#include "tools/synth/Instruments.h"

namespace synth {

Stereo RenderVoice(Kind kind, const Params& params, const VoiceRequest& voice) {
    Stereo out;
    switch (RoleOf(kind)) {
        case Role::Drums: out = RenderDrum(kind, params, voice); break;
        case Role::Voice: out = RenderVocal(kind, params, voice); break;
        case Role::Fx: out = RenderFx(kind, params, voice); break;
        default: out = RenderTone(kind, params, voice); break;
    }
    // Whatever a voice leaves at its very end would be a step in the loop: fade the last 2 ms.
    const size_t fade = std::min<size_t>(out.Frames(), size_t(0.002 * kRate));
    for (size_t i = 0; i < fade; ++i) {
        const float g = float(i) / float(fade);
        const size_t at = out.Frames() - 1 - i;
        out.left[at] *= g;
        out.right[at] *= g;
    }
    return out;
}

}  // namespace synth
