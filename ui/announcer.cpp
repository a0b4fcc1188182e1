/*
 * Keeps only the latest text and queues a single call that hands it to the build's voice once the
 * event loop runs again.
 */
#include "announcer.h"

#include <QWidget>

namespace quarnel::ui {

Announcer::Announcer(QWidget &window)
    : QObject(&window)
    , m_window(window)
{
    prepare();
}

void Announcer::announce(const QString &text)
{
    m_pending = text;
    // A call is already queued, and it will say this newer text in place of the older one.
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &Announcer::sayPending, Qt::QueuedConnection);
}

void Announcer::sayPending()
{
    m_queued = false;
    say(m_pending);
}

} // namespace quarnel::ui
