// Every window table built, every id asked for: each row's control exists under its own name, is
// the widget its kind says, sits in its parent, and names what its row says; and each of the
// drill's names for a control reaches the control of that name. Code reaches controls by id
// alone, so this is where a table and the code that uses it must agree; a missing row, a
// duplicate id or a parent after its child fail the build already.
#include "ui/about_window.h"
#include "ui/caption_label.h"
#include "ui/drop_down_list.h"
#include "ui/main_window.h"
#include "ui/main_window_view.h"
#include "ui/picture_box.h"
#include "ui/precise_timer.h"
#include "ui/text_panel.h"
#include "ui/transparent_label.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace quarnel;
using namespace quarnel::ui;

namespace {

enum class Window { Main, About };

bool isOfKind(QObject *control, ControlKind kind)
{
    switch (kind) {
    case ControlKind::GroupBox:
        return qobject_cast<QGroupBox *>(control) != nullptr;
    case ControlKind::RadioButton:
        return qobject_cast<QRadioButton *>(control) != nullptr;
    case ControlKind::Label:
        return qobject_cast<CaptionLabel *>(control) != nullptr;
    case ControlKind::PictureBox:
        return qobject_cast<PictureBox *>(control) != nullptr;
    case ControlKind::PushButton:
        return qobject_cast<QPushButton *>(control) != nullptr;
    case ControlKind::ComboBox:
        return qobject_cast<DropDownList *>(control) != nullptr;
    case ControlKind::Timer:
        return qobject_cast<PreciseTimer *>(control) != nullptr;
    case ControlKind::TransparentLabel:
        return qobject_cast<TransparentLabel *>(control) != nullptr;
    case ControlKind::TextPanel:
        return qobject_cast<TextPanel *>(control) != nullptr;
    }
    return false;
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

Q_DECLARE_METATYPE(Window)
Q_DECLARE_METATYPE(quarnel::Label)
Q_DECLARE_METATYPE(quarnel::Selector)

class WindowTablesTest final : public QObject
{
    Q_OBJECT

private slots:
    void everyIdIsItsRowsControl_data();
    void everyIdIsItsRowsControl();
    void drillLabelsAreTheNamedLabels_data();
    void drillLabelsAreTheNamedLabels();
    void drillSelectorsAreTheNamedLists_data();
    void drillSelectorsAreTheNamedLists();
};

void WindowTablesTest::everyIdIsItsRowsControl_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<int>("row");
    for (const auto &[window, def] :
         {std::pair{Window::Main, &mainWindowDef()}, std::pair{Window::About, &aboutWindowDef()}}) {
        for (std::size_t row = 0; row < def->controls.size(); ++row) {
            QTest::addRow("%s %s", def->name.data(), qPrintable(tableText(def->controls[row].name)))
                << window << static_cast<int>(row);
        }
    }
}

void WindowTablesTest::everyIdIsItsRowsControl()
{
    QFETCH(Window, window);
    QFETCH(int, row);

    std::unique_ptr<QWidget> built;
    const BuiltControls *controls = nullptr;
    const WindowDef *def = nullptr;
    if (window == Window::Main) {
        auto main = std::make_unique<MainWindow>();
        controls = &main->controls();
        built = std::move(main);
        def = &mainWindowDef();
    } else {
        auto about = std::make_unique<AboutWindow>(QStringLiteral("quarnel.example"),
                                                   [](const QString &) {});
        controls = &about->controls();
        built = std::move(about);
        def = &aboutWindowDef();
    }
    QCOMPARE(controls->all().size(), def->controls.size());

    const ControlDef &control = def->controls[static_cast<std::size_t>(row)];
    QObject *made = controls->all().at(control.id.index());
    QVERIFY(made != nullptr);
    QCOMPARE(made->objectName(), tableText(control.name));
    QVERIFY(isOfKind(made, control.kind));
    // Exactly one control of the window carries this name.
    QCOMPARE(built->findChildren<QObject *>(tableText(control.name)).size(), 1);

    QObject *parent = control.parent.isNone() ? static_cast<QObject *>(built.get())
                                              : controls->all().at(control.parent.index());
    QCOMPARE(made->parent(), parent);

    if (auto *widget = qobject_cast<QWidget *>(made); widget && !control.accessibleName.empty())
        QCOMPARE(widget->accessibleName(), tableText(control.accessibleName));
    if (!control.buddy.isNone()) {
        auto *label = qobject_cast<QLabel *>(made);
        QVERIFY(label != nullptr);
        QCOMPARE(label->buddy(), controls->all().at(control.buddy.index()));
    }
}

void WindowTablesTest::drillLabelsAreTheNamedLabels_data()
{
    QTest::addColumn<Label>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("whole") << Label::Whole << u("标签_20以内的和");
    QTest::newRow("part 1") << Label::Part1 << u("标签_20以内数1");
    QTest::newRow("part 2") << Label::Part2 << u("标签_20以内数2");
    QTest::newRow("counter") << Label::Counter << u("标签_出题数量");
}

// What the drill writes through its view lands on the control of that name, and only there.
void WindowTablesTest::drillLabelsAreTheNamedLabels()
{
    QFETCH(Label, label);
    QFETCH(QString, name);
    MainWindow window;
    MainWindowView view(window);
    const auto *named = window.findChild<QLabel *>(name);
    QVERIFY(named);

    view.setCaption(label, "17");
    view.setLabelVisible(label, false);
    const auto labels = window.findChildren<QLabel *>();
    for (const QLabel *other : labels) {
        QCOMPARE(other->text() == u("17"), other == named);
        QCOMPARE(other->isHidden(), other == named);
    }
}

void WindowTablesTest::drillSelectorsAreTheNamedLists_data()
{
    QTest::addColumn<Selector>("selector");
    QTest::addColumn<QString>("name");
    QTest::newRow("range") << Selector::Range << u("组合框_20以内范围");
    QTest::newRow("pace") << Selector::Pace << u("组合框_时间");
}

void WindowTablesTest::drillSelectorsAreTheNamedLists()
{
    QFETCH(Selector, selector);
    QFETCH(QString, name);
    MainWindow window;
    MainWindowView view(window);
    auto *named = window.findChild<QComboBox *>(name);
    QVERIFY(named);

    // The last item's value is the other list's value at no item.
    named->setCurrentIndex(named->count() - 1);
    QCOMPARE(view.selectedValue(selector), named->currentData().toInt());
    view.setSelectorEnabled(selector, false);
    const auto lists = window.findChildren<QComboBox *>();
    for (const QComboBox *list : lists)
        QCOMPARE(list->isEnabled(), list != named);
}

QTEST_MAIN(WindowTablesTest)
#include "tst_window_tables.moc"
