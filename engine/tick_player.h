#pragma once

namespace quarnel {

// The tick that comes with every new problem, a seam of the drill's own beside its view and
// its clock: tests count the ticks, the program plays them (sound/).
class TickPlayer
{
public:
    virtual ~TickPlayer() = default;
    // Starts the tick and returns at once; a tick that cannot play is silent.
    virtual void play() = 0;

protected:
    TickPlayer() = default;
    TickPlayer(const TickPlayer &) = default;
    TickPlayer &operator=(const TickPlayer &) = default;
};

} // namespace quarnel
