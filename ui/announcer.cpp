#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QtGlobal>

namespace quarnel::ui {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)

// A widget of its own class, so that the factory below can give it its role: Qt makes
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

namespace {

// A reader speaks a notification as it appears, wherever the focus is.
QAccessibleInterface *notificationFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String(Notification::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<Notification *>(object), QAccessible::Notification);
}

} // namespace

#endif

Announcer::Announcer(QWidget &window)
    : QObject(&window)
    , m_window(window)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // The factory must be in place before the widget is built.
    static const bool installed = [] {
        QAccessible::installFactory(&notificationFactory);
        return true;
    }();
    Q_UNUSED(installed);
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
    // same text twice included; Qt tells the reader as it shows the widget.
    m_notification->hide();
    m_notification->setAccessibleName(m_pending);
    m_notification->show();
#endif
}

} // namespace quarnel::ui

#include "announcer.moc"
