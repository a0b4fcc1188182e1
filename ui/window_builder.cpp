#include "window_builder.h"

#include "assets/embedded_assets.h"
#include "ui/accessibility.h"
#include "ui/caption_label.h"
#include "ui/drop_down_list.h"
#include "ui/picture_box.h"
#include "ui/precise_timer.h"
#include "ui/text_panel.h"
#include "ui/transparent_label.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace quarnel::ui {

namespace {

QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

void setBackground(QWidget &widget, Fill fill)
{
    if (fill == Fill::Standard)
        return;
    const QColor colour = fill == Fill::White ? QColor(0xFF, 0xFF, 0xFF) : buttonFace();
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    if (fill == Fill::White) {
        // A combo box paints its field in Base or, drawn as a button, in Button.
        palette.setColor(QPalette::Base, colour);
        palette.setColor(QPalette::Button, colour);
    }
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

void setTextColour(QWidget &widget, Ink ink)
{
    const QColor colour = ink == Ink::Red ? QColor(0xFF, 0x00, 0x00) : QColor(Qt::black);
    // Only the enabled groups: a disabled control still greys its text.
    QPalette palette = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, colour);
    }
    widget.setPalette(palette);
}

Qt::Alignment labelAlignment(Align align)
{
    return (align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

// Radio buttons with one parent form one group: a click marks the clicked one and clears the
// others, none is marked at first. Qt's own exclusive groups make the whole group a single Tab
// stop (it strips Qt::TabFocus from all but the focused button); here every radio button is a
// Tab stop of its own, so the marks are kept by hand.
void keepMarksExclusive(QRadioButton &radio)
{
    radio.setAutoExclusive(false);
    QObject::connect(&radio, &QAbstractButton::clicked, &radio, [&radio] {
        const auto siblings =
            radio.parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
        for (QRadioButton *sibling : siblings)
            sibling->setChecked(sibling == &radio);
    });
}

void addItems(DropDownList &combo, const ControlDef &control)
{
    for (const ComboItem &item : control.items)
        combo.addItem(tableText(item.text), item.value);
    combo.setCurrentIndex(control.selected);
}

QWidget *makeWidget(const ControlDef &control, QWidget &parent)
{
    const QString caption = tableText(control.caption);
    switch (control.kind) {
    case ControlKind::GroupBox:
        return new QGroupBox(caption, &parent);
    case ControlKind::RadioButton:
        return new QRadioButton(caption, &parent);
    case ControlKind::Label: {
        auto *label = new CaptionLabel(&parent);
        label->setText(caption);
        label->setAlignment(labelAlignment(control.align));
        return label;
    }
    case ControlKind::PictureBox:
        return new PictureBox(control.picture ? assetPath(*control.picture) : QString(),
                              control.fit, QSize(control.place.width, control.place.height),
                              &parent);
    case ControlKind::PushButton: {
        auto *button = new QPushButton(caption, &parent);
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    case ControlKind::ComboBox:
        return new DropDownList(&parent);
    case ControlKind::TransparentLabel:
        return new TransparentLabel(caption, &parent);
    case ControlKind::TextPanel:
        return new TextPanel(caption, &parent);
    case ControlKind::Timer:
        return nullptr;
    }
    return nullptr;
}

} // namespace

QString tableText(std::string_view utf8)
{
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QFont fontFor(FontStyle style)
{
    // The stored styles name no face, so they start from the application's default font.
    QFont font = QApplication::font();
    if (style == FontStyle::System)
        return font;
    font.setPixelSize(style == FontStyle::Numbers ? 64 : 19);
    font.setWeight(style == FontStyle::Text ? QFont::Normal : QFont::Bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setStretch(QFont::Unstretched);
    return font;
}

void applyWindowLooks(QWidget &window, const WindowDef &def)
{
    window.setObjectName(tableText(def.name));
    window.setWindowTitle(tableText(def.caption));
    if (def.icon)
        window.setWindowIcon(def.icon());
    setBackground(window, def.background);
}

BuiltControls buildControls(QWidget &window, const WindowDef &def)
{
    installAccessibleInterfaces();
    // Qt 6.8 can make a window's interface while the window is still being built, as a plain
    // QWidget's, with the client role that AT-SPI shows as a filler: a reader looking for the
    // application's frames would miss the window. That one goes; the next query makes ours.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(&window);
        made && made->role() == QAccessible::Client)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    std::vector<QObject *> byId(def.controls.size(), nullptr);
    std::vector<QWidget *> inOrder;

    for (const ControlDef &control : def.controls) {
        // Parents come before their children (idsCoverEveryRow).
        QWidget *parent = control.parent.isNone()
                              ? &window
                              : static_cast<QWidget *>(byId[control.parent.index()]);
        QObject *made = nullptr;
        if (control.kind == ControlKind::Timer) {
            made = new PreciseTimer(parent);
        } else {
            QWidget *widget = makeWidget(control, *parent);
            widget->setGeometry(control.place.left, control.place.top, control.place.width,
                                control.place.height);
            widget->setFont(fontFor(control.font));
            setTextColour(*widget, control.ink);
            setBackground(*widget, control.background);
            widget->setFocusPolicy(control.tabStop ? Qt::StrongFocus : Qt::NoFocus);
            if (!control.accessibleName.empty())
                widget->setAccessibleName(tableText(control.accessibleName));
            // The items go in after the font: a combo box lays its whole list out again when its
            // font changes, shaping every item's text for a list nobody has dropped down yet.
            if (auto *combo = qobject_cast<DropDownList *>(widget))
                addItems(*combo, control);
            if (auto *radio = qobject_cast<QRadioButton *>(widget))
                keepMarksExclusive(*radio);
            inOrder.push_back(widget);
            made = widget;
        }
        made->setObjectName(tableText(control.name));
        byId[control.id.index()] = made;
    }

    for (const ControlDef &control : def.controls) {
        if (!control.buddy.isNone()) {
            static_cast<QLabel *>(byId[control.id.index()])
                ->setBuddy(static_cast<QWidget *>(byId[control.buddy.index()]));
        }
    }

    // Later siblings lie on top in Qt; the table lists the top one first. Raising from the
    // last row up leaves the first on top, while the creation order keeps the Tab order.
    for (auto it = inOrder.rbegin(); it != inOrder.rend(); ++it)
        (*it)->raise();
    return BuiltControls(std::move(byId));
}

} // namespace quarnel::ui
