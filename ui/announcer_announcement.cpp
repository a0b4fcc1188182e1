// The announcer's voice from Qt 6.8 on, on every system: Qt's own announcement.
#include "announcer.h"

#include <QAccessible>
#include <QWidget>

namespace quarnel::ui {

void Announcer::prepare() {}

void Announcer::say(const QString &text)
{
    QAccessibleAnnouncementEvent event(&m_window, text);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
    QAccessible::updateAccessibility(&event);
}

} // namespace quarnel::ui
