#pragma once

#include "engine/tick_player.h"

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

    // A pupil has begun to use the program, so a first tick may be asked for at any moment:
    // the player gets its output ready now, off the caller's thread, if it is not yet.
    virtual void getReady() = 0;
};

} // namespace quarnel::sound
