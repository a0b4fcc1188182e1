#include "main_window.h"

#include "ui/accessibility.h"
#include "ui/announcer.h"
#include "ui/caption_label.h"
#include "ui/focus_ring.h"
#include "ui/outer_geometry.h"
#include "ui/precise_timer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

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
    m_controls = buildControls(*this, def);
    new OuterGeometry(*this, QSize(def.outerWidth, def.outerHeight));
    auto *announcer = new Announcer(*this);
    readProblemAsSentence(m_controls.get<QGroupBox>(MainControl::Display), label(Label::Whole),
                          label(Label::Part1), label(Label::Part2), label(Label::Counter),
                          *announcer);
    readListValue(m_controls.get<QLabel>(MainControl::RangeCaption), selector(Selector::Range),
                  *announcer);
    readListValue(m_controls.get<QLabel>(MainControl::PaceCaption), selector(Selector::Pace),
                  *announcer);
    showFocusPlainly(*this);

    // Esc closes the window from any of its controls. A window-wide QShortcut would also fire
    // while a combo box's list is dropped down and close list and window at once; the list is
    // a popup of its own, outside these filters, so there the first Esc closes only the list.
    for (QObject *control : m_controls.all()) {
        if (control->isWidgetType())
            control->installEventFilter(this);
    }
}

MainWindow::~MainWindow() = default;

CaptionLabel &MainWindow::label(Label which) const
{
    switch (which) {
    case Label::Whole:
        return m_controls.get<CaptionLabel>(MainControl::Whole);
    case Label::Part1:
        return m_controls.get<CaptionLabel>(MainControl::Part1);
    case Label::Part2:
        return m_controls.get<CaptionLabel>(MainControl::Part2);
    case Label::Counter:
        break;
    }
    return m_controls.get<CaptionLabel>(MainControl::Counter);
}

QComboBox &MainWindow::selector(Selector which) const
{
    return m_controls.get<QComboBox>(which == Selector::Range ? MainControl::Range
                                                              : MainControl::Pace);
}

QAbstractButton &MainWindow::button(MainControl which) const
{
    return m_controls.get<QAbstractButton>(which);
}

PreciseTimer &MainWindow::timer() const
{
    return m_controls.get<PreciseTimer>(MainControl::Clock);
}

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
