#include "focus_ring.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPointer>

namespace quarnel::ui {

void showFocusPlainly(QWidget &window)
{
    // Qt's focus frame: a sibling laid around the control, masked to a ring two pixels wide
    // that the style paints in the window-text colour, outside the control's own area, so no
    // skin's painting of the control covers it. Logical pixels: it grows with the scale.
    auto *ring = new QFocusFrame(&window);
    QObject::connect(qApp, &QApplication::focusChanged, ring,
                     [ring, frameWindow = QPointer<QWidget>(&window)](QWidget *, QWidget *now) {
                         if (!frameWindow)
                             return;
                         const bool ours =
                             now && now != frameWindow && now->window() == frameWindow;
                         ring->setWidget(ours ? now : nullptr);
                     });
    if (QWidget *focused = window.focusWidget(); focused && focused != &window)
        ring->setWidget(focused);
}

} // namespace quarnel::ui
