#include "main_window_view.h"

#include "sound/tick_sound.h"
#include "ui/caption_label.h"
#include "ui/window_builder.h"

#include <QComboBox>
#include <QCoreApplication>

namespace quarnel::ui {

MainWindowView::MainWindowView(QWidget &window, sound::TickSound &tick)
    : m_labels{namedControl<CaptionLabel>(window, "标签_20以内的和"),
               namedControl<CaptionLabel>(window, "标签_20以内数1"),
               namedControl<CaptionLabel>(window, "标签_20以内数2"),
               namedControl<CaptionLabel>(window, "标签_出题数量")}
    , m_selectors{namedControl<QComboBox>(window, "组合框_20以内范围"),
                  namedControl<QComboBox>(window, "组合框_时间")}
    , m_tick(tick)
{}

CaptionLabel &MainWindowView::label(Label which) const
{
    return *m_labels.at(static_cast<std::size_t>(which));
}

QComboBox &MainWindowView::selector(Selector which) const
{
    return *m_selectors.at(static_cast<std::size_t>(which));
}

void MainWindowView::setCaption(Label which, std::string_view text)
{
    label(which).setCaption(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void MainWindowView::setLabelVisible(Label which, bool visible)
{
    label(which).setVisible(visible);
}

int MainWindowView::selectedValue(Selector which) const
{
    const QComboBox &combo = selector(which);
    const int index = combo.currentIndex();
    if (index < 0)
        return -1;
    return combo.itemData(index).toInt();
}

void MainWindowView::setSelectorEnabled(Selector which, bool enabled)
{
    selector(which).setEnabled(enabled);
}

void MainWindowView::playTick()
{
    // The new problem is painted first. Starting the sound waits on round trips to the sound
    // server (connecting for the first tick, resuming the stream for the others), and the
    // repaint, left to the event loop, came after them: up to 28 ms late on a busy machine.
    QCoreApplication::sendPostedEvents(m_labels.front()->window(), QEvent::UpdateRequest);
    m_tick.play();
}

} // namespace quarnel::ui
