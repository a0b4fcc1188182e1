#include "main_window.h"

#include "ui/accessibility.h"
#include "ui/focus_ring.h"
#include "ui/main_window_table.h"
#include "ui/outer_geometry.h"
#include "ui/window_builder.h"

#include <QKeyEvent>

namespace quarnel::ui {

namespace {

bool isEscape(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    const WindowDef &def = mainWindowDef();
    applyWindowLooks(*this, def);
    buildControls(*this, def);
    m_geometry = new OuterGeometry(*this, QSize(def.outerWidth, def.outerHeight));
    makeMainWindowAccessible(*this);
    showFocusPlainly(*this);

    // Esc closes the window from any of its controls. A window-wide QShortcut would also fire
    // while a combo box's list is dropped down and close list and window at once; the list is
    // a popup of its own, outside these filters, so there the first Esc closes only the list.
    for (const ControlDef &control : def.controls) {
        if (auto *widget = findChild<QWidget *>(tableText(control.name)))
            widget->installEventFilter(this);
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (isEscape(event)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (isEscape(event)) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quarnel::ui
