#include "announcer.h"

#include "ui/accessibility.h"

#include <QAccessible>
#include <QWidget>
#include <QtGlobal>

namespace quarnel::ui {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)

// A widget of its own class, so that the accessibility factory can give it its role: Qt makes
// and keeps a widget's interface as the widget is built, too early for anything set later.
class Notification final : public QWidget
{
    Q_OBJECT

public:
    explicit Notification(QWidget *parent)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
    }
};

#endif

Announcer::Announcer(QWidget &window)
    : QObject(&window)
    , m_window(window)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // The notification's role comes from the program's accessibility factory, which must be in
    // place before the widget is built.
    installAccessibleInterfaces();
    m_notification = new Notification(&window);
#endif
}

void Announcer::announce(const QString &text)
{
    m_pending = text;
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &Announcer::sayPending, Qt::QueuedConnection);
}

void Announcer::sayPending()
{
    m_queued = false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(&m_window, m_pending);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
    QAccessible::updateAccessibility(&event);
#else
    // A reader speaks the notification as it appears, so it appears anew for every text, the
    // same text twice included.
    m_notification->setAccessibleName(m_pending);
    m_notification->show();
    QAccessibleEvent shown(m_notification, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

} // namespace quarnel::ui

#include "announcer.moc"
