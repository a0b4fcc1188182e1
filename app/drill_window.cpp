/*
 * Builds the main window and the drill behind it, then wires the window's controls to the drill
 * and the hiding modes. The constructor makes the window first, then a view over it with a tick
 * sound, then the drill on that view, the caller's numbers and the window's timer 时钟1. bindEvents
 * runs last, because its handlers hold references to the drill and the view. Controls are looked
 * up by object name through ui::namedControl.
 */
#include "app/drill_window.h"

#include "assets/embedded_assets.h"
#include "engine/answer_hiding.h"
#include "sound/tick_sound.h"
#include "ui/main_window.h"
#include "ui/main_window_view.h"
#include "ui/precise_timer.h"
#include "ui/window_builder.h"

#include <QAbstractButton>

#include <utility>

namespace quarnel {

DrillWindow::DrillWindow(NumberSource &numbers, std::function<void()> showAbout,
                         sound::TickSound *tick)
    : m_window(std::make_unique<ui::MainWindow>())
{
    if (tick == nullptr)
        tick = sound::createTickSound(assetPath(Asset::TickSound), m_window.get());
    m_view = std::make_unique<ui::MainWindowView>(*m_window, *tick);
    m_drill = std::make_unique<Drill>(*m_view, numbers,
                                      *ui::namedControl<ui::PreciseTimer>(*m_window, "时钟1"));
    bindEvents(std::move(showAbout));
}

// Defaulted here, where MainWindow and MainWindowView are complete types, so the unique_ptr
// members can delete them; they go in reverse order: drill, view, then window.
DrillWindow::~DrillWindow() = default;

void DrillWindow::bindEvents(std::function<void()> showAbout)
{
    ui::MainWindow *window = m_window.get();
    const auto onClick = [window](const char *name, auto handler) {
        QObject::connect(ui::namedControl<QAbstractButton>(*window, name),
                         &QAbstractButton::clicked, window, handler);
    };
    Drill &drill = *m_drill;
    DrillView &view = *m_view;
    onClick("按钮_20以内分", [&drill] { drill.startDrill(); });
    onClick("按钮_停止", [&drill] { drill.stopDrill(); });
    QObject::connect(ui::namedControl<ui::PreciseTimer>(*window, "时钟1"), &ui::PreciseTimer::tick,
                     window, [&drill] { drill.onDrillTick(); });
    onClick("单选框_和隐藏", [&view] { hideWhole(view); });
    onClick("单选框_数1隐藏", [&view] { hidePart1(view); });
    onClick("单选框_数2隐藏", [&view] { hidePart2(view); });
    onClick("单选框_全部显示", [&view] { showAllNumbers(view); });
    onClick("按钮1", [showAbout = std::move(showAbout)] {
        // An empty showAbout leaves 按钮1 doing nothing when clicked.
        if (showAbout)
            showAbout();
    });
}

} // namespace quarnel
