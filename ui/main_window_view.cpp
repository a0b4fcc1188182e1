/*
 * Carries the drill's calls onto the main window's labels and combo boxes, found by the drill's
 * names through mainControl, and after each change to the numbers has the problem reader follow
 * them, so a screen reader hears each new problem and the stop.
 */
#include "main_window_view.h"

#include "ui/accessibility.h"
#include "ui/main_window.h"

#include <QComboBox>
#include <QLabel>

namespace quarnel::ui {

void MainWindowView::setCaption(Label which, std::string_view text)
{
    QLabel &label = this->label(which);
    // Read before the new text goes in: only a counter going from a count to empty is a stop, so
    // clearing an empty counter says nothing.
    const bool wasCounting = !label.text().isEmpty();
    label.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    ProblemReader &reader = m_window.problemReader();
    reader.followNumbers();
    // The drill writes the counter last, once the problem's three numbers stand, and clears it
    // when it stops.
    if (which != Label::Counter)
        return;
    if (!text.empty())
        reader.sayProblem();
    else if (wasCounting)
        reader.sayStopped();
}

void MainWindowView::setLabelVisible(Label which, bool visible)
{
    label(which).setVisible(visible);
    m_window.problemReader().followNumbers();
}

int MainWindowView::selectedValue(Selector which) const
{
    const QComboBox &combo = selector(which);
    const int index = combo.currentIndex();
    // A combo box with nothing chosen gives -1.
    if (index < 0)
        return -1;
    return combo.itemData(index).toInt();
}

void MainWindowView::setSelectorEnabled(Selector which, bool enabled)
{
    selector(which).setEnabled(enabled);
}

QLabel &MainWindowView::label(Label which) const
{
    return m_window.controls().get<QLabel>(mainControl(which));
}

QComboBox &MainWindowView::selector(Selector which) const
{
    return m_window.controls().get<QComboBox>(mainControl(which));
}

} // namespace quarnel::ui
