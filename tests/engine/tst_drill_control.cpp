// Start, Stop and the timer tick: what each does to the timer, the selectors, the counter and the
// labels, driven on a fake clock so that schedules can be checked exactly.
#include "engine/answer_hiding.h"
#include "engine/drill.h"
#include "fakes.h"

#include <QTest>

using namespace quarnel;
using quarnel::testing::CountingTick;
using quarnel::testing::FakeClockTimer;
using quarnel::testing::RecordingView;

namespace {

// The drill with a window stand-in and a clock that moves only when the test says so; the
// clock's ticks run onDrillTick, as the main window's timer does in the program.
struct Bench
{
    // Seeding with a fixed value makes every bench draw the same run of problems, so a failing row
    // repeats exactly.
    Bench() { numbers.seedRandom(1); }
    void advanceTo(std::int64_t time)
    {
        // Each tick the fake clock fires runs onDrillTick before the clock moves on, so the times
        // in clock.ticks line up one for one with the problems the drill adds on its own.
        clock.advanceTo(time, [this] { drill.onDrillTick(); });
    }

    RecordingView view;
    RandomSource numbers;
    FakeClockTimer clock;
    CountingTick tick;
    // Declared last because members are built in declaration order: the view, source, timer and
    // sound it is handed must already exist when Drill is constructed.
    Drill drill{view, numbers, clock, tick};
};

using HidingHandler = void (*)(DrillView &);
using Visibility = std::array<bool, 3>;

} // namespace

// QTest::addColumn and QFETCH need the function-pointer and array types registered as metatypes.
Q_DECLARE_METATYPE(HidingHandler)
Q_DECLARE_METATYPE(Visibility)

class DrillControlTest : public QObject
{
    Q_OBJECT

private slots:
    void startReadsSelectors_data();
    void startReadsSelectors();
    void untimedStartShowsOneProblemPerPress();
    void startAgainWhileTimedKeepsTheSchedule();
    void stopThenStartBeginsAFreshPeriod();
    void stopClearsCounterAndKeepsNumbers_data();
    void stopClearsCounterAndKeepsNumbers();
    void startNeverResetsTheCounter();
    void rangeReadByStartAppliesToItsFirstProblem();
    void hidingHandlersWriteAllThreeLabels_data();
    void hidingHandlersWriteAllThreeLabels();
    void drillNeverTouchesVisibility();
};

void DrillControlTest::startReadsSelectors_data()
{
    QTest::addColumn<int>("rangeIndex");
    QTest::addColumn<int>("paceIndex");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("timerPeriod");

    // The period is the pace item times 100 ms. Index 5 reads 60, giving 6000, and range index 0
    // reads 5. Index 0 reads 20, giving 2000. Index 1 reads 25, giving 2500. Index 11 reads 0,
    // which runs untimed.
    QTest::newRow("untouched selectors") << 0 << 5 << 5 << 6000;
    QTest::newRow("每题2秒") << 15 << 0 << 20 << 2000;
    QTest::newRow("每题2.5秒") << 3 << 1 << 8 << 2500;
    QTest::newRow("不计时") << 0 << 11 << 5 << 0;
    // The pace reads -1: a period of -100 ms, which counts as stopped.
    QTest::newRow("nothing selected") << -1 << -1 << -1 << 0;
    // Index 16 is one past the range list and 12 one past the pace list, so selectedValue returns
    // -1 exactly as for a selection of -1.
    QTest::newRow("index past the list") << 16 << 12 << -1 << 0;
}

void DrillControlTest::startReadsSelectors()
{
    QFETCH(int, rangeIndex);
    QFETCH(int, paceIndex);
    QFETCH(int, limit);
    QFETCH(int, timerPeriod);

    Bench bench;
    bench.view.range.selected = rangeIndex;
    bench.view.pace.selected = paceIndex;
    bench.drill.startDrill();

    QCOMPARE(bench.drill.state().limit, limit);
    QCOMPARE(bench.drill.state().problemCount, 1);
    // Start shows its first problem at once and plays one tick for it, whatever the pace.
    QCOMPARE(bench.tick.plays, 1);
    QCOMPARE(bench.drill.timerPeriod(), timerPeriod);
    // The countdown is started only for a positive period. Zero or negative leaves it stopped and
    // never calls startCountdown.
    QCOMPARE(bench.clock.running(), timerPeriod > 0);
    QCOMPARE(bench.clock.starts, timerPeriod > 0 ? 1 : 0);
    // Both selectors are locked for the drill, timed or not.
    QVERIFY(!bench.view.range.enabled);
    QVERIFY(!bench.view.pace.enabled);

    bench.advanceTo(3 * 11000);
    // Ticks fall on whole multiples of the period up to 33000 ms, so integer division counts them:
    // 33000 / 2500 = 13, and 33000 / 6000 = 5 (6000 through 30000).
    const int expectedTicks = timerPeriod > 0 ? 3 * 11000 / timerPeriod : 0;
    QCOMPARE(bench.drill.state().problemCount, 1 + expectedTicks);
    QCOMPARE(bench.tick.plays, 1 + expectedTicks);
}

void DrillControlTest::untimedStartShowsOneProblemPerPress()
{
    Bench bench;
    bench.view.pace.selected = 11; // "不计时"
    for (int press = 1; press <= 3; ++press) {
        bench.drill.startDrill();
        // A minute of clock time after each press shows that nothing fires untimed: only presses
        // add problems and ticks.
        bench.advanceTo(press * 60000);
        QCOMPARE(bench.drill.state().problemCount, press);
        QCOMPARE(bench.tick.plays, press);
    }
    QVERIFY(bench.clock.ticks.empty());
    QVERIFY(!bench.view.range.enabled && !bench.view.pace.enabled);
}

void DrillControlTest::startAgainWhileTimedKeepsTheSchedule()
{
    Bench bench;
    bench.view.pace.selected = 0; // 2000 ms
    bench.drill.startDrill();
    bench.advanceTo(3500);
    // By 3500 ms the tick at 2000 gave problem 2, and this Start gives problem 3. The ticks at
    // 4000, 6000 and 8000 then bring it to 6.
    bench.drill.startDrill(); // one extra problem at 3500, the schedule stays 2000, 4000, ...
    QCOMPARE(bench.drill.state().problemCount, 3);
    bench.advanceTo(8100);
    QCOMPARE(bench.clock.ticks, (std::vector<std::int64_t>{2000, 4000, 6000, 8000}));
    QCOMPARE(bench.drill.state().problemCount, 6);
    // A second Start during a timed drill never restarts the countdown, which is why the ticks
    // stay on the original grid.
    QCOMPARE(bench.clock.starts, 1);
}

void DrillControlTest::stopThenStartBeginsAFreshPeriod()
{
    Bench bench;
    bench.view.pace.selected = 0;
    bench.drill.startDrill();
    bench.advanceTo(2500);
    bench.drill.stopDrill();
    QCOMPARE(bench.view.caption(Label::Counter), std::string());
    bench.advanceTo(3300);
    bench.drill.startDrill();
    QCOMPARE(bench.view.caption(Label::Counter), std::string("1"));
    bench.advanceTo(7400);
    // The first run ticks at 2000 and stops at 2500. Starting again at 3300 counts from that
    // moment, so the ticks come at 5300 and 7300 rather than on the old grid.
    QCOMPARE(bench.clock.ticks, (std::vector<std::int64_t>{2000, 5300, 7300}));
}

void DrillControlTest::stopClearsCounterAndKeepsNumbers_data()
{
    QTest::addColumn<int>("startsBefore");
    QTest::addColumn<int>("stops");

    // Stop with no drill running must still clear the counter and unlock the selectors.
    QTest::newRow("stop before any start") << 0 << 1;
    QTest::newRow("stop after a start") << 1 << 1;
    QTest::newRow("stop twice") << 2 << 2;
}

void DrillControlTest::stopClearsCounterAndKeepsNumbers()
{
    QFETCH(int, startsBefore);
    QFETCH(int, stops);

    Bench bench;
    bench.view.pace.selected = 0;
    for (int i = 0; i < startsBefore; ++i)
        bench.drill.startDrill();
    // Taken after the starts, so with no start this holds the window's initial captions. Stop must
    // leave whichever texts are showing.
    const auto numbersBefore =
        std::vector<std::string>{bench.view.caption(Label::Whole), bench.view.caption(Label::Part1),
                                 bench.view.caption(Label::Part2)};
    const int ticksBefore = bench.tick.plays;
    for (int i = 0; i < stops; ++i) {
        bench.drill.stopDrill();
        // Empty, not "0": also when the label read "0" before the first Start.
        QCOMPARE(bench.view.caption(Label::Counter), std::string());
        // Every Stop, including a repeated one, zeroes the count and the period, halts the
        // countdown and unlocks both selectors.
        QCOMPARE(bench.drill.state().problemCount, 0);
        QCOMPARE(bench.drill.timerPeriod(), 0);
        QVERIFY(!bench.clock.running());
        QVERIFY(bench.view.range.enabled && bench.view.pace.enabled);
    }
    QCOMPARE((std::vector<std::string>{bench.view.caption(Label::Whole),
                                       bench.view.caption(Label::Part1),
                                       bench.view.caption(Label::Part2)}),
             numbersBefore);
    bench.advanceTo(60000);
    // After Stop, a minute of clock time plays no ticks.
    QCOMPARE(bench.tick.plays, ticksBefore);
}

void DrillControlTest::startNeverResetsTheCounter()
{
    Bench bench;
    bench.view.pace.selected = 0;
    bench.drill.startDrill();
    bench.advanceTo(4000);
    bench.drill.startDrill();
    // Start at 0 gives 1, the ticks at 2000 and 4000 give 3, and the second Start gives 4: the
    // count carries on across presses.
    QCOMPARE(bench.drill.state().problemCount, 4);
    QCOMPARE(bench.view.caption(Label::Counter), std::string("4"));
}

void DrillControlTest::rangeReadByStartAppliesToItsFirstProblem()
{
    Bench bench;
    // Replacing the range items lets the second Start read a limit of 0. Its first problem must
    // use 0, not the 20 that the earlier Start read.
    bench.view.range.values = {0, 20};
    bench.view.range.selected = 1;
    bench.drill.startDrill();
    bench.drill.stopDrill();
    bench.view.range.selected = 0;
    bench.drill.startDrill();
    QCOMPARE(bench.drill.state().limit, 0);
    QCOMPARE(bench.view.caption(Label::Whole), std::string("0"));
}

void DrillControlTest::hidingHandlersWriteAllThreeLabels_data()
{
    QTest::addColumn<HidingHandler>("handler");
    QTest::addColumn<Visibility>("visible");

    // The visibility triple is in the order Whole, Part1, Part2.
    QTest::newRow("全部显示") << &showAllNumbers << Visibility{true, true, true};
    QTest::newRow("数2隐藏") << &hidePart2 << Visibility{true, true, false};
    QTest::newRow("数1隐藏") << &hidePart1 << Visibility{true, false, true};
    QTest::newRow("和或差隐藏") << &hideWhole << Visibility{false, true, true};
}

void DrillControlTest::hidingHandlersWriteAllThreeLabels()
{
    QFETCH(HidingHandler, handler);
    QFETCH(Visibility, visible);

    RecordingView view;
    // Hiding Whole and then Part1 leaves a state that differs from each row. The write count is
    // then reset so that only the handler's own writes are counted.
    hideWhole(view); // start from another row, so every handler has something to change
    hidePart1(view);
    view.visibilityWrites = 0;
    for (int click = 1; click <= 2; ++click) {
        handler(view);
        // Each click writes all three labels, even when nothing changes, so the count grows by 3
        // per click. The second click also checks that a repeated click gives the same result.
        QCOMPARE(view.visibilityWrites, 3 * click);
        QCOMPARE((Visibility{view.visible(Label::Whole), view.visible(Label::Part1),
                             view.visible(Label::Part2)}),
                 visible);
    }
    // The hiding handlers change visibility only, never a caption.
    QVERIFY(view.captionWrites.empty());
}

void DrillControlTest::drillNeverTouchesVisibility()
{
    Bench bench;
    hideWhole(bench.view);
    bench.view.visibilityWrites = 0;
    bench.view.pace.selected = 0;
    bench.drill.startDrill();
    bench.advanceTo(5000);
    bench.drill.stopDrill();
    bench.drill.startDrill();
    // Start, ticks and Stop never call setLabelVisible, so a label the user hid stays hidden
    // through a whole drill.
    QCOMPARE(bench.view.visibilityWrites, 0);
    QVERIFY(!bench.view.visible(Label::Whole));
}

QTEST_APPLESS_MAIN(DrillControlTest)
#include "tst_drill_control.moc"
