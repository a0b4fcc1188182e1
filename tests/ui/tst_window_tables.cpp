// Every window table built, every id asked for: each row's control exists under its own name, is
// the widget its kind says, sits in its parent, and names what its row says. Code reaches
// controls by id alone, so this is where a table and the code that uses it must agree; a
// missing row, a duplicate id or a parent after its child fail the build already.
#include "ui/about_window.h"
#include "ui/caption_label.h"
#include "ui/drop_down_list.h"
#include "ui/main_window.h"
#include "ui/picture_box.h"
#include "ui/precise_timer.h"
#include "ui/text_panel.h"
#include "ui/transparent_label.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <map>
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

class WindowTablesTest final : public QObject
{
    Q_OBJECT

private slots:
    void everyIdIsItsRowsControl_data();
    void everyIdIsItsRowsControl();
    void typedAccessorsReachTheNamedControls_data();
    void typedAccessorsReachTheNamedControls();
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

void WindowTablesTest::typedAccessorsReachTheNamedControls_data()
{
    QTest::addColumn<QString>("reached");
    QTest::addColumn<QString>("name");
    QTest::newRow("whole") << QStringLiteral("whole") << u("标签_20以内的和");
    QTest::newRow("part 1") << QStringLiteral("part1") << u("标签_20以内数1");
    QTest::newRow("part 2") << QStringLiteral("part2") << u("标签_20以内数2");
    QTest::newRow("counter") << QStringLiteral("counter") << u("标签_出题数量");
    QTest::newRow("range") << QStringLiteral("range") << u("组合框_20以内范围");
    QTest::newRow("pace") << QStringLiteral("pace") << u("组合框_时间");
    QTest::newRow("timer") << QStringLiteral("timer") << u("时钟1");
    QTest::newRow("start") << QStringLiteral("start") << u("按钮_20以内分");
    QTest::newRow("stop") << QStringLiteral("stop") << u("按钮_停止");
    QTest::newRow("about") << QStringLiteral("about") << u("按钮1");
    QTest::newRow("hide whole") << QStringLiteral("hideWhole") << u("单选框_和隐藏");
    QTest::newRow("hide part 1") << QStringLiteral("hidePart1") << u("单选框_数1隐藏");
    QTest::newRow("hide part 2") << QStringLiteral("hidePart2") << u("单选框_数2隐藏");
    QTest::newRow("show all") << QStringLiteral("showAll") << u("单选框_全部显示");
}

void WindowTablesTest::typedAccessorsReachTheNamedControls()
{
    QFETCH(QString, reached);
    QFETCH(QString, name);
    MainWindow window;
    const std::map<QString, QObject *> byAccessor{
        {QStringLiteral("whole"), &window.label(Label::Whole)},
        {QStringLiteral("part1"), &window.label(Label::Part1)},
        {QStringLiteral("part2"), &window.label(Label::Part2)},
        {QStringLiteral("counter"), &window.label(Label::Counter)},
        {QStringLiteral("range"), &window.selector(Selector::Range)},
        {QStringLiteral("pace"), &window.selector(Selector::Pace)},
        {QStringLiteral("timer"), &window.timer()},
        {QStringLiteral("start"), &window.button(MainControl::Start)},
        {QStringLiteral("stop"), &window.button(MainControl::Stop)},
        {QStringLiteral("about"), &window.button(MainControl::About)},
        {QStringLiteral("hideWhole"), &window.button(MainControl::HideWhole)},
        {QStringLiteral("hidePart1"), &window.button(MainControl::HidePart1)},
        {QStringLiteral("hidePart2"), &window.button(MainControl::HidePart2)},
        {QStringLiteral("showAll"), &window.button(MainControl::ShowAll)},
    };
    QCOMPARE(byAccessor.at(reached)->objectName(), name);
}

QTEST_MAIN(WindowTablesTest)
#include "tst_window_tables.moc"
