#pragma once

#include "engine/drill.h"

#include <functional>
#include <memory>

namespace quarnel {

namespace sound {
class TickSound;
} // namespace sound

namespace ui {
class MainWindow;
class MainWindowView;
} // namespace ui

// The main window with the drill behind it. Here every event that runs program code is bound:
// the timer 时钟1 of the window is the drill's clock, Start and Stop and the clock's ticks run
// the drill's handlers, the four radio buttons the hiding modes, 按钮1 `showAbout`.
class DrillWindow final
{
public:
    // `numbers` and `tick` must outlive this object. Without `tick`, the system's tick player
    // plays the tick.
    explicit DrillWindow(NumberSource &numbers, std::function<void()> showAbout = {},
                         sound::TickSound *tick = nullptr);
    ~DrillWindow();
    DrillWindow(const DrillWindow &) = delete;
    DrillWindow &operator=(const DrillWindow &) = delete;

    [[nodiscard]] ui::MainWindow &window() const { return *m_window; }
    [[nodiscard]] const Drill &drill() const { return *m_drill; }

private:
    void bindEvents(std::function<void()> showAbout);

    std::unique_ptr<ui::MainWindow> m_window;
    std::unique_ptr<ui::MainWindowView> m_view;
    std::unique_ptr<Drill> m_drill;
};

} // namespace quarnel
