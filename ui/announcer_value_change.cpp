// The announcer's voice on Windows with Qt before 6.8. Qt's UI Automation bridge there raises
// nothing when a widget appears, so a notification widget would stay silent; a text value
// change it hands on as a UI Automation notification, which Narrator and NVDA speak wherever
// the focus is and which interrupts an older one (NotificationProcessing_ImportantMostRecent).
#include "announcer.h"

#include <QAccessible>
#include <QWidget>

namespace quarnel::ui {

void Announcer::prepare() {}

void Announcer::say(const QString &text)
{
    QAccessibleValueChangeEvent event(&m_window, text);
    QAccessible::updateAccessibility(&event);
}

} // namespace quarnel::ui
