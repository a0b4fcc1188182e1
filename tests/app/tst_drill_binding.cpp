// The main window's events bound to the drill and the hiding modes, on the offscreen platform:
// what a click on each control runs, with the window's own timer 时钟1 as the drill's clock. A
// counting stand-in plays the tick; the sound itself is tests/audio's, the drill's real timing
// tests/e2e's, and every rule of the drill on a fake clock tests/engine's.
#include "app/drill_binding.h"
#include "engine/random_source.h"
#include "tests/engine/fakes.h"
#include "tests/support/named_control.h"
#include "ui/main_window.h"
#include "ui/precise_timer.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>

using quarnel::DrillBinding;
using quarnel::RandomSource;
using quarnel::test::child;
using quarnel::testing::CountingTick;
using quarnel::ui::MainWindow;
using quarnel::ui::PreciseTimer;

namespace {

// Builds QStrings from the UTF-8 literals used for object names, data tags and captions in
// comparisons.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Each test gets a fresh binding, window and counting tick from init, all destroyed in cleanup.
class DrillBindingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void beforeStartNothingRuns();
    void startWithUntouchedSelectorsReadsLimit5And6000ms();
    void stopClearsTheCounterAndFreesTheSelectors();
    void selectorChangesRunNoCode();
    void aboutButtonAsksForTheAboutWindow();
    void timerTicksRunTheDrill();
    void firstInputGetsTheTickReady_data();
    void firstInputGetsTheTickReady();

    void hidingModes_data();
    void hidingModes();
    void clickOnTheMarkedRadioButtonRunsItsHandlerAgain();
    void hiddenLabelKeepsReceivingCaptions();

private:
    void showAndActivate();

    // Seeded again in each init, so every test sees the same sequence of problems.
    RandomSource m_numbers;
    // The pointer stays valid while m_bound lives, and cleanup clears it before m_bound goes.
    CountingTick *m_tick = nullptr; // owned by m_bound
    // Counts calls of the callback handed to DrillBinding for the about window.
    int m_aboutShown = 0;
    std::unique_ptr<DrillBinding> m_bound;
    MainWindow *m_window = nullptr;
};

// m_tick is taken before the move, because the unique_ptr is empty once moved into the binding.
void DrillBindingTest::init()
{
    m_numbers.seedRandom(20);
    m_aboutShown = 0;
    auto tick = std::make_unique<CountingTick>();
    m_tick = tick.get();
    m_bound = std::make_unique<DrillBinding>(
        m_numbers, [this] { ++m_aboutShown; }, std::move(tick));
    m_window = &m_bound->window();
}

// The raw pointers are cleared first, since reset destroys the window and tick they point to.
void DrillBindingTest::cleanup()
{
    m_window = nullptr;
    m_tick = nullptr;
    m_bound.reset();
}

// Tests that click or type call this first. A failing QVERIFY here only returns from this helper:
// the failure is recorded, but the calling test goes on.
void DrillBindingTest::showAndActivate()
{
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

// A period of 0 and counts of 0 are what the drill holds before any Start.
void DrillBindingTest::beforeStartNothingRuns()
{
    const auto *timer = child<PreciseTimer>(*m_window, "时钟1");
    QVERIFY(timer);
    QCOMPARE(timer->parent()->objectName(), u("分组框_20以内分开关"));
    QVERIFY(!timer->isRunning());
    QCOMPARE(m_bound->drill().timerPeriod(), 0);
    QCOMPARE(m_bound->drill().state().problemCount, 0);
    QCOMPARE(m_bound->drill().state().limit, 0);
}

// With the selectors untouched, the limit read is 5 and the pace is 6000 ms; one play is heard for
// the first problem, shown at once.
void DrillBindingTest::startWithUntouchedSelectorsReadsLimit5And6000ms()
{
    showAndActivate();
    QTest::mouseClick(child(*m_window, "按钮_20以内分"), Qt::LeftButton);

    QCOMPARE(m_tick->plays, 1);
    QCOMPARE(m_bound->drill().state().limit, 5);
    QCOMPARE(m_bound->drill().timerPeriod(), 6000);
    QVERIFY(child<PreciseTimer>(*m_window, "时钟1")->isRunning());
    QVERIFY(!child(*m_window, "组合框_20以内范围")->isEnabled());
    QVERIFY(!child(*m_window, "组合框_时间")->isEnabled());
    QVERIFY2(child(*m_window, "按钮_20以内分")->isEnabled(), "Start can be pressed again");

    // The first problem is on the labels at once.
    const int whole = child<QLabel>(*m_window, "标签_20以内的和")->text().toInt();
    const int part1 = child<QLabel>(*m_window, "标签_20以内数1")->text().toInt();
    const int part2 = child<QLabel>(*m_window, "标签_20以内数2")->text().toInt();
    // Both parts lie in the range and add up to the whole; for example, whole 4 could show part1 1
    // and part2 3.
    QVERIFY(0 <= part1 && part1 <= whole && whole <= 5);
    QCOMPARE(part1 + part2, whole);
    QCOMPARE(child<QLabel>(*m_window, "标签_出题数量")->text(),
             QString::number(m_bound->drill().state().problemCount));
}

// Stop blanks the counter and unlocks the selectors, but leaves the last problem's whole on its
// label.
void DrillBindingTest::stopClearsTheCounterAndFreesTheSelectors()
{
    showAndActivate();
    QTest::mouseClick(child(*m_window, "按钮_20以内分"), Qt::LeftButton);
    const QString whole = child<QLabel>(*m_window, "标签_20以内的和")->text();
    QTest::mouseClick(child(*m_window, "按钮_停止"), Qt::LeftButton);

    QCOMPARE(m_bound->drill().timerPeriod(), 0);
    QVERIFY(!child<PreciseTimer>(*m_window, "时钟1")->isRunning());
    QCOMPARE(child<QLabel>(*m_window, "标签_出题数量")->text(), QString());
    QVERIFY(child(*m_window, "组合框_20以内范围")->isEnabled());
    QVERIFY(child(*m_window, "组合框_时间")->isEnabled());
    QCOMPARE(child<QLabel>(*m_window, "标签_20以内的和")->text(), whole);
}

// Changing the selectors and clicking the labels, the picture or the group box runs nothing: the
// labels keep their first captions "和" and "0", and the drill stays unset.
void DrillBindingTest::selectorChangesRunNoCode()
{
    showAndActivate();
    child<QComboBox>(*m_window, "组合框_20以内范围")->setCurrentIndex(15);
    child<QComboBox>(*m_window, "组合框_时间")->setCurrentIndex(0);
    QTest::mouseClick(child(*m_window, "标签_20以内的和"), Qt::LeftButton);
    QTest::mouseClick(child(*m_window, "图片框1"), Qt::LeftButton);
    QTest::mouseClick(child(*m_window, "分组框_20以内分开关"), Qt::LeftButton);

    QCOMPARE(child<QLabel>(*m_window, "标签_20以内的和")->text(), u("和"));
    QCOMPARE(child<QLabel>(*m_window, "标签_出题数量")->text(), u("0"));
    QCOMPARE(m_bound->drill().timerPeriod(), 0);
    QCOMPARE(m_bound->drill().state().limit, 0);
}

// The click only calls the callback once; no problem is set.
void DrillBindingTest::aboutButtonAsksForTheAboutWindow()
{
    showAndActivate();
    QTest::mouseClick(child(*m_window, "按钮1"), Qt::LeftButton);
    QCOMPARE(m_aboutShown, 1);
    QCOMPARE(m_bound->drill().state().problemCount, 0);
}

// The data tag is the object name of the button clicked second. "before" is a mode that hid
// another label, so the checked mode must show that label again. For example, after 单选框_和隐藏,
// 单选框_数1隐藏 must show the whole again and hide part1.
void DrillBindingTest::hidingModes_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("part1");
    QTest::addColumn<bool>("part2");

    // Each mode after one that hides another label: every handler writes all three.
    QTest::newRow("单选框_全部显示") << u("单选框_和隐藏") << true << true << true;
    QTest::newRow("单选框_数2隐藏") << u("单选框_数1隐藏") << true << true << false;
    QTest::newRow("单选框_数1隐藏") << u("单选框_和隐藏") << true << false << true;
    QTest::newRow("单选框_和隐藏") << u("单选框_数2隐藏") << false << true << true;
}

void DrillBindingTest::hidingModes()
{
    QFETCH(QString, before);
    QFETCH(bool, whole);
    QFETCH(bool, part1);
    QFETCH(bool, part2);

    showAndActivate();
    QTest::mouseClick(m_window->findChild<QRadioButton *>(before), Qt::LeftButton);
    QTest::mouseClick(child(*m_window, QTest::currentDataTag()), Qt::LeftButton);

    QCOMPARE(child(*m_window, "标签_20以内的和")->isVisible(), whole);
    QCOMPARE(child(*m_window, "标签_20以内数1")->isVisible(), part1);
    QCOMPARE(child(*m_window, "标签_20以内数2")->isVisible(), part2);
    QVERIFY2(child(*m_window, "分组框_20_以内分")->isVisible(), "the display itself stays");
    QVERIFY(child(*m_window, "图片框1")->isVisible());
}

// QAbstractButton::clicked is emitted even on an already checked radio button, so the spy sees 2
// and the handler hides the label again.
void DrillBindingTest::clickOnTheMarkedRadioButtonRunsItsHandlerAgain()
{
    showAndActivate();
    auto *hideWhole = child<QRadioButton>(*m_window, "单选框_和隐藏");
    QSignalSpy clicks(hideWhole, &QAbstractButton::clicked);
    QTest::mouseClick(hideWhole, Qt::LeftButton);
    QVERIFY(!child(*m_window, "标签_20以内的和")->isVisible());

    // Something else shows the label again; a second click on the marked button hides it.
    child(*m_window, "标签_20以内的和")->show();
    QTest::mouseClick(hideWhole, Qt::LeftButton);
    QCOMPARE(clicks.count(), 2);
    QVERIFY(hideWhole->isChecked());
    QVERIFY(!child(*m_window, "标签_20以内的和")->isVisible());
}

// Five Starts with range index 15 leave the whole label hidden, and so does Stop. Once shown
// again, it holds the drill's current whole, so it was written while hidden.
void DrillBindingTest::hiddenLabelKeepsReceivingCaptions()
{
    showAndActivate();
    QTest::mouseClick(child(*m_window, "单选框_和隐藏"), Qt::LeftButton);
    child<QComboBox>(*m_window, "组合框_20以内范围")->setCurrentIndex(15);
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(child(*m_window, "按钮_20以内分"), Qt::LeftButton);
    QVERIFY2(!child(*m_window, "标签_20以内的和")->isVisible(),
             "Start does not show a hidden label");
    QTest::mouseClick(child(*m_window, "按钮_停止"), Qt::LeftButton);
    QVERIFY2(!child(*m_window, "标签_20以内的和")->isVisible(), "nor does Stop");

    QTest::mouseClick(child(*m_window, "单选框_全部显示"), Qt::LeftButton);
    auto *whole = child<QLabel>(*m_window, "标签_20以内的和");
    QVERIFY(whole->isVisible());
    QCOMPARE(whole->text(), QString::number(m_bound->drill().state().whole));
}

// Start brings the first problem and one play. Each tick of 时钟1 then adds one, so two ticks give
// problemCount 3 and 3 plays. The wait ends as soon as 2 ticks are seen, near 4000 ms; 5900 ms
// leaves room before a third period would be due.
void DrillBindingTest::timerTicksRunTheDrill()
{
    // The shortest pace, 2000 ms: 时钟1 brings the second and third problem, each with its tick.
    showAndActivate();
    child<QComboBox>(*m_window, "组合框_时间")->setCurrentIndex(0);
    QSignalSpy timerTicks(child<PreciseTimer>(*m_window, "时钟1"), &PreciseTimer::tick);
    QTest::mouseClick(child(*m_window, "按钮_20以内分"), Qt::LeftButton);
    QCOMPARE(m_tick->plays, 1);
    QCOMPARE(m_bound->drill().timerPeriod(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(timerTicks.count(), 2, 5900);
    QCOMPARE(m_bound->drill().state().problemCount, 3);
    QCOMPARE(m_tick->plays, 3);
    QCOMPARE(child<QLabel>(*m_window, "标签_出题数量")->text(), u("3"));
}

void DrillBindingTest::firstInputGetsTheTickReady_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("the pointer moves") << u("move");
    QTest::newRow("a click") << u("click");
    QTest::newRow("a key") << u("key");
}

// The 50 ms wait gives showing and activating time to deliver their events, which must not count
// as input. The first input readies the tick once without playing it; the click lands at (2, 2)
// inside the window.
void DrillBindingTest::firstInputGetsTheTickReady()
{
    // Showing and activating the window is not yet the pupil's doing.
    showAndActivate();
    QTest::qWait(50);
    QCOMPARE(m_tick->readies, 0);

    QFETCH(QString, input);
    QWidget *selector = child(*m_window, "组合框_时间");
    if (input == u("move"))
        QTest::mouseMove(selector);
    else if (input == u("click"))
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(2, 2));
    else
        QTest::keyClick(m_window, Qt::Key_Tab);
    QCOMPARE(m_tick->readies, 1);
    QCOMPARE(m_tick->plays, 0);

    // Asked once: the drill's own clicks and keys go by as before.
    QTest::mouseClick(child(*m_window, "按钮_20以内分"), Qt::LeftButton);
    QTest::keyClick(m_window, Qt::Key_Tab);
    // After Start and Tab, readies stays 1, while Start alone adds the one play.
    QCOMPARE(m_tick->readies, 1);
    QCOMPARE(m_tick->plays, 1);
}

// The widgets need a QApplication, unlike the GUI-less helpers.
QTEST_MAIN(DrillBindingTest)
#include "tst_drill_binding.moc"
