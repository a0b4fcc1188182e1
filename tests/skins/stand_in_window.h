#pragma once

// A stand-in for the main window, for judging skins: the main window's own table built into a
// plain widget, so it has every control with its name, place, size, font, colours and
// pictures, and none of the window's behaviour.

#include <QWidget>

#include <memory>

namespace quarnel::testing {

[[nodiscard]] std::unique_ptr<QWidget> makeStandInMainWindow();

} // namespace quarnel::testing
