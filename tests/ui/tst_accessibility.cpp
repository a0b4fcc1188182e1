// What a screen reader finds in the two windows, read through Qt's QAccessible interfaces as
// the AT-SPI bridge reads them: each control's name, role, states and the label that names
// it; numbers hidden from the eye hidden from the reader too; and the drill display read as
// the problem on screen, in each hiding mode.
//
// Not here: the bus itself. These interfaces are what the bridge hands on unchanged.
#include "app/drill_binding.h"
#include "engine/random_source.h"
#include "tests/engine/fakes.h"
#include "ui/about_window.h"
#include "ui/main_window.h"
#include "ui/precise_timer.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <deque>
#include <memory>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using quarnel::NumberSource;
using quarnel::ui::AboutWindow;
using quarnel::ui::MainWindow;
using quarnel::ui::PreciseTimer;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Hands out the numbers it is given, then zeros.
class ScriptedNumbers final : public NumberSource
{
public:
    std::deque<std::int32_t> next;

    std::int32_t randomInRange(std::int32_t, std::int32_t) override
    {
        if (next.empty())
            return 0;
        const std::int32_t value = next.front();
        next.pop_front();
        return value;
    }
};

enum StateBit : unsigned {
    Focusable = 1U << 0,
    Invisible = 1U << 1,
    Checkable = 1U << 2,
    Checked = 1U << 3,
    Disabled = 1U << 4,
    Linked = 1U << 5,
    ReadOnly = 1U << 6,
};

// The states this test looks at, as bits.
unsigned stateBits(const QAccessible::State &state)
{
    return (state.focusable ? Focusable : 0U) | (state.invisible ? Invisible : 0U) |
           (state.checkable ? Checkable : 0U) | (state.checked ? Checked : 0U) |
           (state.disabled ? Disabled : 0U) | (state.linked ? Linked : 0U) |
           (state.readOnly ? ReadOnly : 0U);
}

QAccessibleInterface *accessible(QObject *object)
{
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// The objectNames of the controls that label this one.
QStringList labelledBy(QAccessibleInterface *iface)
{
    QStringList names;
    const auto relations = iface->relations(QAccessible::Label);
    for (const auto &relation : relations)
        names << relation.first->object()->objectName();
    return names;
}

// One row: the control, and what a reader must find for it.
void addRow(const char *name, const char *accessibleName, QAccessible::Role role,
            unsigned states = 0, const QStringList &labels = {})
{
    QTest::newRow(name) << u(accessibleName) << role << states << labels;
}

void addColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<unsigned>("states");
    QTest::addColumn<QStringList>("labels");
}

// Compares the current row with what the reader finds for `control`, which must also be in
// the tree: its parent's interface lists it among its children.
void checkRow(QWidget *control)
{
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QFETCH(unsigned, states);
    QFETCH(QStringList, labels);

    QVERIFY(control);
    QAccessibleInterface *iface = accessible(control);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->role(), role);
    constexpr unsigned looked = Focusable | Invisible | Checkable | Checked | Disabled | Linked;
    QCOMPARE(stateBits(iface->state()) & (looked | (states & ReadOnly)), states);
    QCOMPARE(labelledBy(iface), labels);
    if (!control->isWindow()) {
        QAccessibleInterface *parent = iface->parent();
        QVERIFY(parent);
        QCOMPARE(parent->object(), control->parentWidget());
        QVERIFY2(parent->indexOfChild(iface) >= 0, "in the tree");
    }
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mainWindowControls_data();
    void mainWindowControls();
    void problemSentenceInEachHidingMode_data();
    void problemSentenceInEachHidingMode();
    void sentenceFollowsEveryProblem();
    void radioStateFollowsTheMarks();
    void announcements_data();
    void announcements();
    void aboutWindowControls_data();
    void aboutWindowControls();
    void readerCanActivateTheLink();

private:
    QWidget *child(const QString &name) const { return m_window->findChild<QWidget *>(name); }
    void click(const char *name) { QTest::mouseClick(child(u(name)), Qt::LeftButton); }
    [[nodiscard]] QString nameOf(const char *control) const
    {
        return accessible(child(u(control)))->text(QAccessible::Name);
    }

    ScriptedNumbers m_numbers;
    std::unique_ptr<quarnel::DrillBinding> m_bound;
    MainWindow *m_window = nullptr;
};

void AccessibilityTest::init()
{
    m_numbers.next.clear();
    m_bound = std::make_unique<quarnel::DrillBinding>(
        m_numbers, std::function<void()>{}, std::make_unique<quarnel::testing::CountingTick>());
    m_window = &m_bound->window();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void AccessibilityTest::cleanup()
{
    m_window = nullptr;
    m_bound.reset();
}

void AccessibilityTest::mainWindowControls_data()
{
    addColumns();
    using R = QAccessible::Role;
    addRow("MainWindow", "Quarnel", R::Window);
    addRow("图片框2", "网站横幅", R::Graphic);
    addRow("分组框_20_以内分", "和可以分成数1和数2", R::Grouping);
    addRow("单选框_全部显示", "全部显示", R::RadioButton, Focusable | Checkable);
    addRow("单选框_数2隐藏", "数2隐藏", R::RadioButton, Focusable | Checkable);
    addRow("单选框_数1隐藏", "数1隐藏", R::RadioButton, Focusable | Checkable);
    addRow("单选框_和隐藏", "和或差隐藏", R::RadioButton, Focusable | Checkable);
    addRow("标签_20以内数2", "数2", R::StaticText);
    addRow("标签_20以内数1", "数1", R::StaticText);
    addRow("标签_20以内的和", "和", R::StaticText);
    addRow("图片框1", "分成图", R::Graphic);
    addRow("分组框_20以内分开关", "Quarnel", R::Grouping);
    // Qt lets a group box's title label everything in it.
    const QString group = u("分组框_20以内分开关");
    addRow("按钮1", "关于", R::Button, Focusable, {group});
    addRow("标签1", "练习数量：", R::StaticText, 0, {group});
    addRow("标签_出题数量", "0", R::StaticText, 0, {u("标签1"), group});
    addRow("按钮_停止", "停止", R::Button, Focusable, {group});
    addRow("标签6", "速度", R::StaticText, 0, {group});
    // On Linux Qt names a list by its value and leaves its label to the relation; on Windows
    // it names it by its label, and the value is read apart.
#ifdef Q_OS_UNIX
    constexpr bool namedByValue = true;
#else
    constexpr bool namedByValue = false;
#endif
    addRow("组合框_时间", namedByValue ? "每题6秒" : "速度", R::ComboBox, Focusable,
           {u("标签6"), group});
    addRow("按钮_20以内分", "开始", R::Button, Focusable, {group});
    addRow("标签2", "范围", R::StaticText, 0, {group});
    addRow("组合框_20以内范围", namedByValue ? "1～5分" : "范围", R::ComboBox, Focusable,
           {u("标签2"), group});
}

void AccessibilityTest::mainWindowControls()
{
    const QString name = u(QTest::currentDataTag());
    checkRow(name == u("MainWindow") ? m_window : child(name));
}

void AccessibilityTest::problemSentenceInEachHidingMode_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("part1");
    QTest::addColumn<QString>("part2");

    QTest::newRow("单选框_全部显示") << u("5可以分成2和3") << u("5") << u("2") << u("3");
    QTest::newRow("单选框_数2隐藏") << u("5可以分成2和几") << u("5") << u("2") << u("几");
    QTest::newRow("单选框_数1隐藏") << u("5可以分成几和3") << u("5") << u("几") << u("3");
    QTest::newRow("单选框_和隐藏") << u("几可以分成2和3") << u("几") << u("2") << u("3");
}

// Each mode after one that hides another number, so that showing again is covered too; and
// the hidden number is in the tree, marked invisible, without its value.
void AccessibilityTest::problemSentenceInEachHidingMode()
{
    QFETCH(QString, sentence);
    QFETCH(QString, whole);
    QFETCH(QString, part1);
    QFETCH(QString, part2);

    m_numbers.next = {2, 5};
    click("按钮_20以内分");
    click(QTest::currentDataTag() == QByteArray("单选框_和隐藏") ? "单选框_数1隐藏"
                                                                 : "单选框_和隐藏");
    click(QTest::currentDataTag());

    QCOMPARE(nameOf("分组框_20_以内分"), sentence);
    const std::pair<const char *, QString> numbers[] = {
        {"标签_20以内的和", whole}, {"标签_20以内数1", part1}, {"标签_20以内数2", part2}};
    for (const auto &[label, shown] : numbers) {
        QAccessibleInterface *iface = accessible(child(u(label)));
        QCOMPARE(iface->text(QAccessible::Name), shown);
        QCOMPARE(bool(iface->state().invisible), shown == u("几"));
        QVERIFY2(iface->parent()->indexOfChild(iface) >= 0, "a hidden number stays in the tree");
    }
}

// The sentence is the one on screen: a new problem, also one drawn while a number is hidden,
// and a Stop, which leaves the last problem standing.
void AccessibilityTest::sentenceFollowsEveryProblem()
{
    m_numbers.next = {2, 5, 1, 4};
    click("单选框_数1隐藏");
    QCOMPARE(nameOf("分组框_20_以内分"), u("和可以分成几和数2"));
    click("按钮_20以内分");
    QCOMPARE(nameOf("分组框_20_以内分"), u("5可以分成几和3"));
    QCOMPARE(nameOf("标签_20以内数1"), u("几"));
    emit m_window->findChild<PreciseTimer *>(u("时钟1"))->tick();
    QCOMPARE(nameOf("分组框_20_以内分"), u("4可以分成几和3"));
    click("按钮_停止");
    QCOMPARE(nameOf("分组框_20_以内分"), u("4可以分成几和3"));
    click("单选框_全部显示");
    QCOMPARE(nameOf("分组框_20_以内分"), u("4可以分成1和3"));
    QCOMPARE(nameOf("标签_20以内数1"), u("1"));
}

void AccessibilityTest::announcements_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("said");

    // A step is a control to click, "tick" for the drill's clock, "focus:" or "down:" and a list.
    const QList<int> twoProblems{2, 5, 1, 4};
    QTest::newRow("each problem, then the stop")
        << twoProblems
        << QStringList{u("单选框_数1隐藏"), u("按钮_20以内分"), u("tick"), u("按钮_停止")}
        << QStringList{u("5可以分成几和3"), u("4可以分成几和3"), u("停止了")};
    QTest::newRow("the same problem twice in a row")
        << QList<int>{2, 5, 2, 5} << QStringList{u("按钮_20以内分"), u("tick")}
        << QStringList{u("5可以分成2和3"), u("5可以分成2和3")};
    QTest::newRow("a second stop says nothing")
        << twoProblems << QStringList{u("按钮_20以内分"), u("按钮_停止"), u("按钮_停止")}
        << QStringList{u("5可以分成2和3"), u("停止了")};
    QTest::newRow("a hidden whole")
        << twoProblems << QStringList{u("单选框_和隐藏"), u("按钮_20以内分")}
        << QStringList{u("几可以分成2和3")};
    QTest::newRow("the lists") << twoProblems
                               << QStringList{u("focus:按钮1"), u("focus:组合框_20以内范围"),
                                              u("down:组合框_20以内范围"), u("focus:组合框_时间"),
                                              u("down:组合框_时间")}
                               << QStringList{u("范围 1～5分"), u("1～6分"), u("速度 每题6秒"),
                                              u("每题7秒")};
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) || defined(Q_OS_WIN)
#define QUARNEL_ANNOUNCED_BY_EVENT

// What the platform's bridge would receive: Qt's announcements, or on Windows before Qt 6.8
// a change of a window's text value, which the bridge raises as a notification.
struct Announcements
{
    static inline QStringList said;
    static inline bool allAssertive = true;

    static void record(QAccessibleEvent *event)
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (event->type() == QAccessible::Announcement) {
            const auto *announcement = static_cast<QAccessibleAnnouncementEvent *>(event);
            said << announcement->message();
            allAssertive = allAssertive && announcement->politeness() ==
                                               QAccessible::AnnouncementPoliteness::Assertive;
            return;
        }
#endif
        if (event->type() != QAccessible::ValueChanged)
            return;
        const auto *widget = qobject_cast<QWidget *>(event->object());
        const QVariant value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
        if (widget && widget->isWindow() && value.typeId() == QMetaType::QString)
            said << value.toString();
    }
};

#else

// The texts of a widget as it appears.
class ShowWatch final : public QObject
{
public:
    ShowWatch(QWidget &widget, QStringList &appeared)
        : m_appeared(appeared)
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_appeared << accessible(watched)->text(QAccessible::Name);
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList &m_appeared;
};

#endif

// What a reader is told while the focus is elsewhere, without the focus moving. Before Qt 6.8
// through a notification that appears anew for each text, the same text again included, named
// by it, and never takes the focus (on Windows through the window's value instead, each text
// anew); from 6.8 on through Qt's announcement, made to interrupt whatever the reader is
// saying, as the notification's appearing does.
void AccessibilityTest::announcements()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, said);

#ifdef QUARNEL_ANNOUNCED_BY_EVENT
    Announcements::said.clear();
    Announcements::allAssertive = true;
    // Qt hands events on only while a reader is there.
    const bool wasActive = QAccessible::isActive();
    const QAccessible::UpdateHandler platform =
        QAccessible::installUpdateHandler(&Announcements::record);
    QAccessible::setActive(true);
#ifdef Q_OS_WIN
    // There Qt's bridge turns on when a reader first asks a window for its UI Automation
    // element (UiaRootObjectId), as Narrator or NVDA do.
    SendMessageW(reinterpret_cast<HWND>(m_window->winId()), WM_GETOBJECT, 0, LPARAM(-25));
    QVERIFY(QAccessible::isActive());
#endif
    const auto restore = qScopeGuard([&] {
        QAccessible::setActive(wasActive);
        QAccessible::installUpdateHandler(platform);
    });
    const auto hear = [] { return Announcements::said.join(u'|'); };
#else
    QWidget *notification = nullptr;
    const auto children = m_window->findChildren<QWidget *>();
    for (QWidget *widget : children) {
        if (accessible(widget)->role() == QAccessible::Notification) {
            QVERIFY2(!notification, "one notification");
            notification = widget;
            QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
        }
    }
    QVERIFY(notification);
    // Qt tells a reader that a widget appears as it shows it, and only then.
    QStringList appeared;
    ShowWatch watch(*notification, appeared);
    const auto hear = [&appeared] { return appeared.join(u'|'); };
#endif

    m_numbers.next.assign(numbers.cbegin(), numbers.cend());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QStringList heard;
    for (const QString &step : steps) {
        if (step == u("tick")) {
            emit m_window->findChild<PreciseTimer *>(u("时钟1"))->tick();
        } else if (step.startsWith(u("focus:"))) {
            child(step.mid(6))->setFocus();
        } else if (step.startsWith(u("down:"))) {
            QTest::keyClick(child(step.mid(5)), Qt::Key_Down);
        } else {
            click(step.toUtf8().constData());
        }
        // Said once the event loop runs again, and only then.
        QCOMPARE(hear(), QString());
        QCoreApplication::processEvents();
#ifdef QUARNEL_ANNOUNCED_BY_EVENT
        heard << Announcements::said;
        Announcements::said.clear();
#else
        heard << appeared;
        appeared.clear();
        QVERIFY(!accessible(notification)->state().invisible);
#endif
    }
    QCOMPARE(heard, said);
#ifdef QUARNEL_ANNOUNCED_BY_EVENT
    QVERIFY(Announcements::allAssertive);
#endif
}

// The marks are kept by hand; the reader must see them move as a sighted user does.
void AccessibilityTest::radioStateFollowsTheMarks()
{
    const char *radios[] = {"单选框_和隐藏", "单选框_数1隐藏", "单选框_数2隐藏", "单选框_全部显示"};
    for (const char *clicked : radios) {
        QAccessibleInterface *iface = accessible(child(u(clicked)));
        QVERIFY(iface->actionInterface());
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        for (const char *radio : radios)
            QCOMPARE(bool(accessible(child(u(radio)))->state().checked), radio == clicked);
    }
}

void AccessibilityTest::aboutWindowControls_data()
{
    addColumns();
    using R = QAccessible::Role;
    addRow("AboutWindow", "关于", R::Dialog);
    addRow("图片框1", "网站横幅", R::Graphic);
    addRow("透明标签1", "example.org", R::Link, Linked);
    addRow("标签1",
           "本程序完全免费，自动出题进行20以内的口算练习，学生看题口头表述“X可以分成X和X”的形式"
           "来练习，可以进行出题速度的设置，能对出题范围进行修改。\n"
           "欢迎到我的网站 example.org 走一走。",
           R::StaticText, ReadOnly);
}

void AccessibilityTest::aboutWindowControls()
{
    AboutWindow about(u("example.org"), [](const QString &) {});
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QString name = u(QTest::currentDataTag());
    checkRow(name == u("AboutWindow") ? &about : about.findChild<QWidget *>(name));
}

// A reader that cannot point at the link activates it instead.
void AccessibilityTest::readerCanActivateTheLink()
{
    QStringList opened;
    AboutWindow about(u("example.org"), [&opened](const QString &address) { opened << address; });
    QAccessibleInterface *link = accessible(about.findChild<QWidget *>(u("透明标签1")));
    QVERIFY(link->actionInterface());
    QVERIFY(
        link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened, QStringList{u("example.org")});
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
