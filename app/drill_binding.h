#pragma once

#include "engine/drill.h"
#include "sound/tick_sound.h"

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
// beside the window, never through it, and is asked to get ready at the pupil's first input.
class DrillBinding final
{
public:
    // `numbers` must outlive this object. Without `tick`, the system's tick player plays the
    // tick.
    explicit DrillBinding(NumberSource &numbers, std::function<void()> showAbout = {},
                          std::unique_ptr<sound::TickSound> tick = {});
    ~DrillBinding();
    DrillBinding(const DrillBinding &) = delete;
    DrillBinding &operator=(const DrillBinding &) = delete;

    [[nodiscard]] ui::MainWindow &window() const { return *m_window; }
    [[nodiscard]] const Drill &drill() const { return *m_drill; }

private:
    void bindEvents(std::function<void()> showAbout);

    // The tick outlives everything that plays it or gets it ready.
    std::unique_ptr<sound::TickSound> m_tick;
    std::unique_ptr<ui::MainWindow> m_window;
    std::unique_ptr<ui::MainWindowView> m_view;
    std::unique_ptr<Drill> m_drill;
    std::unique_ptr<QObject> m_readyOnFirstInput;
};

} // namespace quarnel
