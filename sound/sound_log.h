#pragma once

#include <QLoggingCategory>

namespace quarnel::sound {

// Why the tick is silent: a missing sound server, a sound that cannot be loaded or played.
// Each kind of failure is told once, not with every tick.
Q_DECLARE_LOGGING_CATEGORY(soundLog)

} // namespace quarnel::sound
