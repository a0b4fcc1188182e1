/*
 * Defines the log category the tick's outputs report failures through.
 */
#include "sound/sound_log.h"

namespace quarnel::sound {

// Only warnings and above are shown unless logging rules say otherwise.
Q_LOGGING_CATEGORY(soundLog, "quarnel.sound", QtWarningMsg)

} // namespace quarnel::sound
