#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace quarnel::ui {

// Says a short text through the screen reader without moving the keyboard focus: each new
// problem, the value of a list, the end of a drill. Qt 6.8 has an announcement of its own;
// before it, a reader speaks a change only on the focused control, with exceptions that differ
// by platform. With AT-SPI a notification that appears is spoken wherever the focus is: the
// announcer is then such a notification, an empty widget of no size and no Tab stop, named by
// the text and shown anew for each one; readers say its role ("通知") in front. On Windows it
// is a change of the window's value, which Qt hands to UI Automation as a notification. The
// build picks the voice: announcer_announcement.cpp, announcer_notification.cpp or
// announcer_value_change.cpp.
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
    // The voice's own: readies what it speaks through, then speaks.
    void prepare();
    void say(const QString &text);

    QWidget &m_window;
    // Made by the notification voice, the only one with a widget of its own.
    QWidget *m_notification = nullptr;
    QString m_pending;
    bool m_queued = false;
};

} // namespace quarnel::ui
