// The announcer's voice for Qt before 6.8 where the platform's bridge speaks a notification as
// it appears (AT-SPI on Linux): no announcement of Qt's own yet.
#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace quarnel::ui {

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

void Announcer::prepare()
{
    // The factory must be in place before the widget is built.
    static const bool installed = [] {
        QAccessible::installFactory(&notificationFactory);
        return true;
    }();
    Q_UNUSED(installed);
    m_notification = new Notification(&m_window);
}

void Announcer::say(const QString &text)
{
    // A reader speaks the notification as it appears, so it appears anew for every text, the
    // same text twice included; Qt tells the reader as it shows the widget.
    m_notification->hide();
    m_notification->setAccessibleName(text);
    m_notification->show();
}

} // namespace quarnel::ui

#include "announcer_notification.moc"
