#pragma once

#include "engine/drill.h"

#include <functional>
#include <memory>

class QObject;

namespace quarnel {

namespace ui {
class MainWindow;
class MainWindowView;
} // namespace ui

// Binds the main window to the drill: every event that runs program code is connected here.
// The window's timer 时钟1 is the drill's clock, Start and Stop and the clock's ticks run the
// drill's handlers, the four radio buttons the hiding modes, 按钮1 `showAbout`; the tick plays
// beside the window, never through it, and a tick player that can get ready ahead
// (sound::TickSound) is asked to at the pupil's first input.
class DrillBinding final
{
public:
    // `numbers` and `tick` must outlive this object. Without `tick`, the system's tick player
    // plays the tick.
    explicit DrillBinding(NumberSource &numbers, std::function<void()> showAbout = {},
                          TickPlayer *tick = nullptr);
    ~DrillBinding();
    DrillBinding(const DrillBinding &) = delete;
    DrillBinding &operator=(const DrillBinding &) = delete;

    [[nodiscard]] ui::MainWindow &window() const { return *m_window; }
    [[nodiscard]] const Drill &drill() const { return *m_drill; }

private:
    void bindEvents(std::function<void()> showAbout);

    std::unique_ptr<ui::MainWindow> m_window;
    std::unique_ptr<ui::MainWindowView> m_view;
    std::unique_ptr<Drill> m_drill;
    std::unique_ptr<QObject> m_readyOnFirstInput; // gone before the window and its tick
};

} // namespace quarnel
