#include "outer_geometry.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace quarnel::ui {

namespace {

// How long after the first show to wait for the window manager's frame; openbox reported it
// 22 to 130 ms after show() under Xvfb. Without a window manager it never comes, and the window
// keeps its place for fallbackFrame.
constexpr int frameWatchMs = 2000;

} // namespace

OuterGeometry::OuterGeometry(QWidget &window, QSize outerSize)
    : QObject(&window)
    , m_window(window)
    , m_outer(outerSize)
{
    apply(m_frame);
    m_window.installEventFilter(this);
    m_watch.setInterval(15);
    connect(&m_watch, &QTimer::timeout, this, &OuterGeometry::checkFrame);
}

bool OuterGeometry::eventFilter(QObject *watched, QEvent *event)
{
    // The first show alone: the window is placed once.
    if (watched == &m_window && event->type() == QEvent::Show) {
        m_window.removeEventFilter(this);
        m_sinceShown.start();
        m_watch.start();
    }
    return QObject::eventFilter(watched, event);
}

void OuterGeometry::checkFrame()
{
    // Qt learns the frame without telling anyone (no event comes with _NET_FRAME_EXTENTS), so
    // it is asked for until it is there, and then the window is placed once for it.
    const QWindow *handle = m_window.windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    if (!frame.isNull()) {
        if (frame != m_frame || m_window.geometry() != clientGeometry(frame))
            apply(frame);
    } else if (handle && m_sinceShown.elapsed() <= frameWatchMs) {
        return;
    }
    m_watch.stop();
}

QRect OuterGeometry::clientGeometry(QMargins frame) const
{
    QRect outer(QPoint(), m_outer);
    if (const QScreen *screen = m_window.screen()) {
        const QRect whole = screen->geometry();
        outer.moveTo(whole.x() + (whole.width() - m_outer.width()) / 2,
                     whole.y() + (whole.height() - m_outer.height()) / 2);
    }
    return outer - frame;
}

void OuterGeometry::apply(QMargins frame)
{
    // The client geometry, not QWindow::setFramePosition: a frame position set before the
    // window is mapped is lost again when Qt resizes the window for showing it.
    m_frame = frame;
    const QRect client = clientGeometry(frame);
    m_window.setFixedSize(client.size());
    m_window.setGeometry(client);
}

} // namespace quarnel::ui
