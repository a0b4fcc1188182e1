#pragma once

#include "engine/tick_player.h"

#include <QString>

class QObject;

namespace quarnel::sound {

// Plays the tick: play() returns at once, and a play while an earlier one still sounds
// overlaps it. A tick that cannot start within `maxDelayMs` of its play() is dropped (a tick
// heard seconds late is worse than none), at most `maxSounding` sound at once, and a failure
// to play is silent.
class TickSound : public TickPlayer
{
public:
    static constexpr int maxDelayMs = 250;
    // A held-down key repeats Start 30 times a second.
    static constexpr int maxSounding = 8;
};

// The tick player of this system, playing the WAV file held in the Qt resource
// `resourcePath`, owned by `parent`. It connects to the sound output on a thread of its own,
// a second after it is made or with the first play.
[[nodiscard]] TickSound *createTickSound(const QString &resourcePath, QObject *parent);

} // namespace quarnel::sound
