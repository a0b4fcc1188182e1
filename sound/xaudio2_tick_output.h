#pragma once

#include "sound/tick_queue.h"

#include <QByteArray>

#include <memory>

namespace quarnel::sound {

// Plays the WAV file `wavFile` (PCM) through XAudio2 on Windows' default sound device, with
// one output kept open and one voice for each tick that may sound at once. Once open()
// returns or the output is destroyed, the `finished` of the output opened before is never
// called again.
[[nodiscard]] std::unique_ptr<TickOutput> createXAudio2Output(QByteArray wavFile);

} // namespace quarnel::sound
