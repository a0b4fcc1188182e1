#include "app/drill_binding.h"

#include "assets/embedded_assets.h"
#include "engine/answer_hiding.h"
#include "sound/tick_queue.h"
#include "ui/main_window.h"
#include "ui/main_window_view.h"
#include "ui/precise_timer.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace quarnel {

using ui::MainControl;

namespace {

// Asks the tick to get ready at the pupil's first input into the program: a Start follows
// some, by as long as the pointer takes to reach the button or a key to come back up.
// Focus and activation do not count, as the window gets both as it first shows.
class ReadyOnFirstInput final : public QObject
{
public:
    explicit ReadyOnFirstInput(sound::TickSound &tick)
        : m_tick(tick)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            m_tick.getReady();
            QCoreApplication::instance()->removeEventFilter(this);
            break;
        default:
            break;
        }
        return false;
    }

private:
    sound::TickSound &m_tick;
};

} // namespace

DrillBinding::DrillBinding(NumberSource &numbers, std::function<void()> showAbout,
                           std::unique_ptr<sound::TickSound> tick)
    : m_tick(tick ? std::move(tick) : sound::createTickSound(assetPath(Asset::TickSound)))
    , m_window(std::make_unique<ui::MainWindow>())
    , m_view(std::make_unique<ui::MainWindowView>(*m_window))
    , m_drill(std::make_unique<Drill>(*m_view, numbers, m_window->timer(), *m_tick))
    , m_readyOnFirstInput(std::make_unique<ReadyOnFirstInput>(*m_tick))
{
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
