#include "accessibility.h"

#include "ui/announcer.h"
#include "ui/caption_label.h"
#include "ui/picture_box.h"
#include "ui/text_panel.h"
#include "ui/transparent_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpression>

#include <array>
#include <utility>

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

// The running text of the About window; the window sets its name (readableAboutText).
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

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (className == u"quarnel::ui::MainWindow")
        return new WindowAccessible(widget);
    if (className == u"quarnel::ui::PictureBox")
        return new PictureAccessible(widget);
    if (className == u"quarnel::ui::TextPanel")
        return new TextAccessible(widget);
    if (className == u"quarnel::ui::TransparentLabel")
        return new LinkAccessible(static_cast<TransparentLabel *>(widget));
    // The announcer's notification (ui/announcer.cpp), which a reader speaks as it appears,
    // wherever the focus is.
    if (className == u"quarnel::ui::Notification")
        return new QAccessibleWidget(widget, QAccessible::Notification);
    // Every radio button: the interface is made, and kept, as the button is built, before it
    // is told not to be auto-exclusive.
    if (className == u"QRadioButton")
        return new RadioAccessible(static_cast<QRadioButton *>(widget));
    return nullptr;
}

// Keeps the drill display's name the sentence on screen, and a hidden number's name "几".
// The counter moves once a problem, after its three numbers: then the new problem is said,
// and when the counter is cleared, that the drill has stopped.
class ProblemReader final : public QObject
{
public:
    ProblemReader(QGroupBox &display, CaptionLabel &whole, CaptionLabel &part1, CaptionLabel &part2,
                  CaptionLabel &counter, Announcer &announcer)
        : QObject(&display)
        , m_display(display)
        , m_numbers{&whole, &part1, &part2}
    {
        for (CaptionLabel *number : m_numbers) {
            number->installEventFilter(this);
            connect(number, &CaptionLabel::captionChanged, this, &ProblemReader::update);
            hideFromReader(*number);
        }
        update();
        connect(&counter, &CaptionLabel::captionChanged, this, [this, &counter, &announcer] {
            announcer.announce(counter.text().isEmpty() ? QStringLiteral("停止了")
                                                        : m_display.accessibleName());
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            hideFromReader(*static_cast<QWidget *>(watched));
            update();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A hidden widget stays in the accessibility tree, and a label without a name of its own is
    // named by its caption: the hidden number would be read out.
    static void hideFromReader(QWidget &number)
    {
        number.setAccessibleName(number.isHidden() ? QString(hiddenNumber) : QString());
    }

    void update()
    {
        // setAccessibleName tells the reader only when the name changes.
        m_display.setAccessibleName(problemSentence(*m_numbers[0], *m_numbers[1], *m_numbers[2]));
    }

    QGroupBox &m_display;
    std::array<CaptionLabel *, 3> m_numbers;
};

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

void readProblemAsSentence(QGroupBox &display, CaptionLabel &whole, CaptionLabel &part1,
                           CaptionLabel &part2, CaptionLabel &counter, Announcer &announcer)
{
    // Before the first problem the display shows its captions "和", "数1" and "数2", and the
    // sentence reads them as they stand: the form in which the pupil will speak every problem.
    new ProblemReader(display, whole, part1, part2, counter, announcer);
}

void readListValue(QLabel &label, QComboBox &list, Announcer &announcer)
{
    new ListReader(label, list, announcer);
}

QString readableAboutText(const QString &text, const QString &address)
{
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        line = line.trimmed();
        line.replace(gap, u' ' + address + u' ');
    }
    return lines.join(u'\n');
}

} // namespace quarnel::ui
