#include "main_window_view.h"

#include "ui/caption_label.h"
#include "ui/main_window.h"

#include <QComboBox>

namespace quarnel::ui {

void MainWindowView::setCaption(Label which, std::string_view text)
{
    m_window.label(which).setCaption(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void MainWindowView::setLabelVisible(Label which, bool visible)
{
    m_window.label(which).setVisible(visible);
}

int MainWindowView::selectedValue(Selector which) const
{
    const QComboBox &combo = m_window.selector(which);
    const int index = combo.currentIndex();
    if (index < 0)
        return -1;
    return combo.itemData(index).toInt();
}

void MainWindowView::setSelectorEnabled(Selector which, bool enabled)
{
    m_window.selector(which).setEnabled(enabled);
}

} // namespace quarnel::ui
