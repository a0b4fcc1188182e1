#pragma once

#include "engine/drill.h"

#include <functional>
#include <memory>

namespace quarnel {

namespace ui {
class MainWindow;
class MainWindowView;
class TickSound;
} // namespace ui

// The main window with the drill behind it. Here every event that runs program code is bound:
// the timer 时钟1 of the window is the drill's clock, Start and Stop and the clock's ticks run
// the drill's handlers, the four radio buttons the hiding modes, 按钮1 `showAbout`.
class DrillWindow final
{
public:
    // `numbers` and `tick` must outlive this object. Without `tick`, the tick module beside
    // the program plays the tick; when the program's folder cannot be known, nothing is
    // loaded and the drill is silent.
    explicit DrillWindow(NumberSource &numbers, std::function<void()> showAbout = {},
                         ui::TickSound *tick = nullptr);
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
