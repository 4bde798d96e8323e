// The one sample rate of the audio layer: the mixer renders at it, every clip is
// resampled to it, the device and the recorder run at it. The loop synthesiser
// renders at it too, so the shipped loops load without resampling.
#pragma once

namespace engine {

inline constexpr int kMixerRate = 48000;

}  // namespace engine
