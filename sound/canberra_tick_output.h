#pragma once

#include "sound/tick_queue.h"

#include <QByteArray>

#include <chrono>
#include <memory>

namespace quarnel::sound {

// Each try of a missing ALSA device has libasound write its complaints to stderr, a screenful
// over a drill: a device that would not play is left alone this long, while a sound server
// that comes up is found with the next tick.
inline constexpr std::chrono::milliseconds alsaRetryAfter = std::chrono::minutes(5);

// Plays the WAV file `wavFile` through libcanberra, as desktop notifications play their
// sounds: through a PulseAudio-protocol server (PulseAudio, PipeWire's pipewire-pulse) where
// one answers, else through ALSA's default device, tried again `retryAlsaAfter` after it
// would not play.
[[nodiscard]] std::unique_ptr<TickOutput>
createCanberraOutput(QByteArray wavFile, std::chrono::milliseconds retryAlsaAfter = alsaRetryAfter);

} // namespace quarnel::sound
