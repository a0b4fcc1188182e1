#pragma once

#include "ui/control_table.h"

#include <cstddef>

namespace quarnel::ui {

// The main window's controls, in the order of its table, which gives each its name.
enum class MainControl {
    Banner,
    Display,
    ShowAll,
    HidePart2,
    HidePart1,
    HideWhole,
    Part2,
    Part1,
    Whole,
    Diagram,
    Settings,
    About,
    Clock,
    CounterCaption,
    Counter,
    Stop,
    PaceCaption,
    Pace,
    Start,
    RangeCaption,
    Range,
};
inline constexpr std::size_t mainControlCount = 21;

// The main window's definition: every control, its place and looks, in stacking order.
[[nodiscard]] const WindowDef &mainWindowDef();

} // namespace quarnel::ui
