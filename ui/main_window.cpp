#include "main_window.h"

#include "ui/accessibility.h"
#include "ui/announcer.h"
#include "ui/focus_ring.h"
#include "ui/outer_geometry.h"
#include "ui/precise_timer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

namespace quarnel::ui {

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    const WindowDef &def = mainWindowDef();
    applyWindowLooks(*this, def);
    m_controls = buildControls(*this, def);
    new OuterGeometry(*this, QSize(def.outerWidth, def.outerHeight));
    auto *announcer = new Announcer(*this);
    m_problemReader = std::make_unique<ProblemReader>(
        m_controls.get<QGroupBox>(MainControl::Display), m_controls.get<QLabel>(MainControl::Whole),
        m_controls.get<QLabel>(MainControl::Part1), m_controls.get<QLabel>(MainControl::Part2),
        *announcer);
    readListValue(m_controls.get<QLabel>(MainControl::RangeCaption),
                  m_controls.get<QComboBox>(MainControl::Range), *announcer);
    readListValue(m_controls.get<QLabel>(MainControl::PaceCaption),
                  m_controls.get<QComboBox>(MainControl::Pace), *announcer);
    showFocusPlainly(*this);
}

MainWindow::~MainWindow() = default;

QAbstractButton &MainWindow::button(MainControl which) const
{
    return m_controls.get<QAbstractButton>(which);
}

PreciseTimer &MainWindow::timer() const
{
    return m_controls.get<PreciseTimer>(MainControl::Clock);
}

// Esc closes the window from any of its controls, which hand on the key presses they do not
// use. A window-wide QShortcut would also fire while a combo box's list is dropped down and
// close list and window at once; the list is a popup window of its own, so there the first Esc
// closes only the list.
void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quarnel::ui
