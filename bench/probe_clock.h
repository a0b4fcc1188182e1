#pragma once

#include <chrono>

// The one clock of every time the probe notes: milliseconds since the probe started.
inline const std::chrono::steady_clock::time_point probeStart = std::chrono::steady_clock::now();

inline double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - probeStart)
        .count();
}
