#include "app/drill_binding.h"

#include "assets/embedded_assets.h"
#include "engine/answer_hiding.h"
#include "sound/tick_sound.h"
#include "ui/main_window.h"
#include "ui/main_window_view.h"
#include "ui/precise_timer.h"

#include <QAbstractButton>

#include <utility>

namespace quarnel {

using ui::MainControl;

DrillBinding::DrillBinding(NumberSource &numbers, std::function<void()> showAbout, TickPlayer *tick)
    : m_window(std::make_unique<ui::MainWindow>())
    , m_view(std::make_unique<ui::MainWindowView>(*m_window))
{
    if (tick == nullptr)
        tick = sound::createTickSound(assetPath(Asset::TickSound), m_window.get());
    m_drill = std::make_unique<Drill>(*m_view, numbers, m_window->timer(), *tick);
    bindEvents(std::move(showAbout));
}

DrillBinding::~DrillBinding() = default;

void DrillBinding::bindEvents(std::function<void()> showAbout)
{
    ui::MainWindow *window = m_window.get();
    const auto onClick = [window](MainControl button, auto handler) {
        QObject::connect(&window->button(button), &QAbstractButton::clicked, window, handler);
    };
    Drill &drill = *m_drill;
    DrillView &view = *m_view;
    onClick(MainControl::Start, [&drill] { drill.startDrill(); });
    onClick(MainControl::Stop, [&drill] { drill.stopDrill(); });
    QObject::connect(&window->timer(), &ui::PreciseTimer::tick, window,
                     [&drill] { drill.onDrillTick(); });
    onClick(MainControl::HideWhole, [&view] { hideWhole(view); });
    onClick(MainControl::HidePart1, [&view] { hidePart1(view); });
    onClick(MainControl::HidePart2, [&view] { hidePart2(view); });
    onClick(MainControl::ShowAll, [&view] { showAllNumbers(view); });
    onClick(MainControl::About, [showAbout = std::move(showAbout)] {
        if (showAbout)
            showAbout();
    });
}

} // namespace quarnel
