#include "accessibility.h"

#include "ui/announcer.h"
#include "ui/main_window.h"
#include "ui/picture_box.h"
#include "ui/text_panel.h"
#include "ui/transparent_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace quarnel::ui {

namespace {

// A top-level widget that is not a QDialog or QMainWindow gets the client role from Qt, which
// AT-SPI shows as a filler; a reader looks for an application's windows among frames.
class WindowAccessible final : public QAccessibleWidget
{
public:
    explicit WindowAccessible(QWidget *window)
        : QAccessibleWidget(window, QAccessible::Window)
    {}
};

class PictureAccessible final : public QAccessibleWidget
{
public:
    explicit PictureAccessible(QWidget *picture)
        : QAccessibleWidget(picture, QAccessible::Graphic)
    {}
};

// The running text of the About window, which the window names as it reads on screen.
class TextAccessible final : public QAccessibleWidget
{
public:
    explicit TextAccessible(QWidget *text)
        : QAccessibleWidget(text, QAccessible::StaticText)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }
};

class LinkAccessible final : public QAccessibleWidget
{
public:
    explicit LinkAccessible(TransparentLabel *link)
        : QAccessibleWidget(link, QAccessible::Link)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return link()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    // A reader's "activate" is the press a sighted user makes with the mouse.
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            emit link()->leftButtonPressed();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    [[nodiscard]] TransparentLabel *link() const
    {
        return static_cast<TransparentLabel *>(widget());
    }
};

// Qt reports a checkable button as a radio button only while it is auto-exclusive; the hiding
// options keep their marks by hand, each a Tab stop of its own, and are radio buttons all the
// same. A click, not Qt's toggle, so that the marks move as on a click with the mouse.
class RadioAccessible final : public QAccessibleWidget
{
public:
    explicit RadioAccessible(QRadioButton *radio)
        : QAccessibleWidget(radio, QAccessible::RadioButton)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return radio()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = radio()->isChecked();
        return state;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == toggleAction()) {
            if (widget()->isEnabled())
                radio()->click();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    [[nodiscard]] QRadioButton *radio() const { return static_cast<QRadioButton *>(widget()); }
};

template<typename Widget>
bool isClass(const QString &className)
{
    return className == QLatin1String(Widget::staticMetaObject.className());
}

// Qt asks once for each class up the object's hierarchy, most derived first.
QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (isClass<MainWindow>(className))
        return new WindowAccessible(widget);
    if (isClass<PictureBox>(className))
        return new PictureAccessible(widget);
    if (isClass<TextPanel>(className))
        return new TextAccessible(widget);
    if (isClass<TransparentLabel>(className))
        return new LinkAccessible(static_cast<TransparentLabel *>(widget));
    // Every radio button: the interface is made, and kept, as the button is built, before it
    // is told not to be auto-exclusive.
    if (isClass<QRadioButton>(className))
        return new RadioAccessible(static_cast<QRadioButton *>(widget));
    return nullptr;
}

// A hidden widget stays in the accessibility tree, and a label without a name of its own is
// named by its caption: the hidden number would be read out.
void hideFromReader(QWidget &number)
{
    number.setAccessibleName(number.isHidden() ? QString(hiddenNumber) : QString());
}

// A list is read by the label beside it and its value when it takes the focus, and by its
// new value on every change; a reader says neither by itself.
class ListReader final : public QObject
{
public:
    ListReader(QLabel &label, QComboBox &list, Announcer &announcer)
        : QObject(&list)
        , m_label(label)
        , m_list(list)
        , m_announcer(announcer)
    {
        list.installEventFilter(this);
        connect(&list, &QComboBox::currentIndexChanged, this,
                [this] { m_announcer.announce(m_list.currentText()); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_announcer.announce(m_label.text() + u' ' + m_list.currentText());
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel &m_label;
    QComboBox &m_list;
    Announcer &m_announcer;
};

} // namespace

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString problemSentence(const QLabel &whole, const QLabel &part1, const QLabel &part2)
{
    const auto shown = [](const QLabel &number) {
        return number.isHidden() ? QString(hiddenNumber) : number.text();
    };
    return shown(whole) + QStringLiteral("可以分成") + shown(part1) + u'和' + shown(part2);
}

ProblemReader::ProblemReader(QGroupBox &display, QLabel &whole, QLabel &part1, QLabel &part2,
                             Announcer &announcer)
    : m_display(display)
    , m_numbers{&whole, &part1, &part2}
    , m_announcer(announcer)
{
    followNumbers();
}

void ProblemReader::followNumbers()
{
    for (QLabel *number : m_numbers)
        hideFromReader(*number);
    // setAccessibleName tells the reader only when the name changes.
    m_display.setAccessibleName(problemSentence(*m_numbers[0], *m_numbers[1], *m_numbers[2]));
}

void ProblemReader::sayProblem()
{
    m_announcer.announce(m_display.accessibleName());
}

void ProblemReader::sayStopped()
{
    m_announcer.announce(QStringLiteral("停止了"));
}

void readListValue(QLabel &label, QComboBox &list, Announcer &announcer)
{
    new ListReader(label, list, announcer);
}

} // namespace quarnel::ui
