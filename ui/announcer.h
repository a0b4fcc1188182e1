#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace quarnel::ui {

// Says a short text through the screen reader without moving the keyboard focus: each new
// problem, the value of a list, the end of a drill. Qt 6.8 has an announcement of its own;
// before it, a reader speaks a change only on the focused control, with one exception: a
// notification that appears is spoken wherever the focus is. The announcer is then such a
// notification, an empty widget of no size and no Tab stop, named by the text and shown anew
// for each one; readers say its role ("通知") in front.
class Announcer final : public QObject
{
    Q_OBJECT

public:
    // Belongs to `window` and lives as long as it.
    explicit Announcer(QWidget &window);

    // Said once the event loop runs again, after whatever made the change has finished (a new
    // problem is painted and its tick started first); a text asked for before that replaces
    // the one waiting.
    void announce(const QString &text);

private:
    void sayPending();

    QWidget &m_window;
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    QWidget *m_notification = nullptr;
#endif
    QString m_pending;
    bool m_queued = false;
};

} // namespace quarnel::ui
