#pragma once

#include "engine/drill_view.h"
#include "ui/control_table.h"

#include <array>
#include <cstddef>
#include <utility>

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

// The controls the drill talks to, under the drill's own names for them (engine/drill_view.h).
// Each list is in the order of the drill's enum, so that a lookup is an index.
inline constexpr std::array drillLabels{
    std::pair{Label::Whole, MainControl::Whole},
    std::pair{Label::Part1, MainControl::Part1},
    std::pair{Label::Part2, MainControl::Part2},
    std::pair{Label::Counter, MainControl::Counter},
};
inline constexpr std::array drillSelectors{
    std::pair{Selector::Range, MainControl::Range},
    std::pair{Selector::Pace, MainControl::Pace},
};

template<typename Name, std::size_t count>
[[nodiscard]] constexpr bool
inNameOrder(const std::array<std::pair<Name, MainControl>, count> &rows)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(rows[i].first) != i)
            return false;
    }
    return true;
}
static_assert(inNameOrder(drillLabels) && inNameOrder(drillSelectors));

[[nodiscard]] constexpr MainControl mainControl(Label label)
{
    return drillLabels.at(static_cast<std::size_t>(label)).second;
}
[[nodiscard]] constexpr MainControl mainControl(Selector selector)
{
    return drillSelectors.at(static_cast<std::size_t>(selector)).second;
}

} // namespace quarnel::ui
