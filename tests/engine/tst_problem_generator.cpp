// Drawing problems: what reaches the labels and the counter, and how the numbers are spread.
// The window itself is not involved; RecordingView stands in for it.
#include "engine/drill.h"
#include "fakes.h"

#include <QTest>

#include <map>

using namespace quarnel;
using quarnel::testing::CountingTick;
using quarnel::testing::FakeClockTimer;
using quarnel::testing::RecordingView;
using quarnel::testing::ScriptedSource;

// Registered so that a deque of draws can be a QTest column.
Q_DECLARE_METATYPE(std::deque<std::int32_t>)

class ProblemGeneratorTest : public QObject
{
    Q_OBJECT

private slots:
    void scriptedDrawsReachTheLabelsOnlyWhenOrdered_data();
    void scriptedDrawsReachTheLabelsOnlyWhenOrdered();
    void zeroOrNegativeLimitGivesZeros_data();
    void zeroOrNegativeLimitGivesZeros();
    void counterGrowsByOnePerShownProblem();
    void acceptedPairsAreUniform_data();
    void acceptedPairsAreUniform();
    void randomInRangeStaysWithinBothEnds_data();
    void randomInRangeStaysWithinBothEnds();
    void sameSeedGivesSameProblems();
    void textsAreTheLabelFormats_data();
    void textsAreTheLabelFormats();
};

void ProblemGeneratorTest::scriptedDrawsReachTheLabelsOnlyWhenOrdered_data()
{
    QTest::addColumn<std::deque<std::int32_t>>("draws");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("part1");
    QTest::addColumn<QString>("part2");
    QTest::addColumn<int>("drawsUsed");

    // The first draw becomes part1 and the second the whole.
    QTest::newRow("2 then 5 is accepted") << std::deque<std::int32_t>{2, 5} << "5"
                                          << "2"
                                          << "3" << 2;
    // 5 then 2 puts part1 above the whole and is rejected. The next pair, 1 then 4, gives whole 4,
    // part1 1 and part2 3 after four draws.
    QTest::newRow("5 then 2 is redrawn") << std::deque<std::int32_t>{5, 2, 1, 4} << "4"
                                         << "1"
                                         << "3" << 4;
    // The pairs (5,0), (3,1) and (4,2) each put part1 above the whole. The fourth pair, (0,0), is
    // accepted, so all three labels read 0 after eight draws.
    QTest::newRow("several rejections in a row")
        << std::deque<std::int32_t>{5, 0, 3, 1, 4, 2, 0, 0} << "0"
        << "0"
        << "0" << 8;
    // Equal draws are accepted, because part1 may equal the whole.
    QTest::newRow("equal parts give a zero second part") << std::deque<std::int32_t>{3, 3} << "3"
                                                         << "3"
                                                         << "0" << 2;
    QTest::newRow("part1 zero gives the whole as second part")
        << std::deque<std::int32_t>{0, 5} << "5"
        << "0"
        << "5" << 2;
}

void ProblemGeneratorTest::scriptedDrawsReachTheLabelsOnlyWhenOrdered()
{
    QFETCH(std::deque<std::int32_t>, draws);
    QFETCH(QString, whole);
    QFETCH(QString, part1);
    QFETCH(QString, part2);
    QFETCH(int, drawsUsed);

    RecordingView view;
    ScriptedSource numbers(draws);
    FakeClockTimer clock;
    CountingTick tick;
    Drill drill(view, numbers, clock, tick);
    drill.startDrill(); // range "1～5分": limit 5

    QCOMPARE(QString::fromStdString(view.caption(Label::Whole)), whole);
    QCOMPARE(QString::fromStdString(view.caption(Label::Part1)), part1);
    QCOMPARE(QString::fromStdString(view.caption(Label::Part2)), part2);
    QCOMPARE(QString::fromStdString(view.caption(Label::Counter)), QStringLiteral("1"));
    QCOMPARE(drill.state().problemCount, 1);
    // The drill makes exactly as many draws as the script holds, with no extra draw after
    // acceptance.
    QCOMPARE(numbers.requests.size(), static_cast<std::size_t>(drawsUsed));
    QCOMPARE(numbers.remaining(), std::size_t{0});
    for (const auto &request : numbers.requests)
        QCOMPARE(request, (std::pair<std::int32_t, std::int32_t>{0, 5}));
    QCOMPARE(drill.state().swapHold, drill.state().part1);

    // A rejected pair never shows: each label is written exactly once, and in this order.
    const std::vector<Label> order{Label::Whole, Label::Part1, Label::Part2, Label::Counter};
    // Only the accepted pair is written, and the counter is written after the three numbers.
    QCOMPARE(view.captionWrites.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        QCOMPARE(view.captionWrites[i].first, order[i]);
}

void ProblemGeneratorTest::zeroOrNegativeLimitGivesZeros_data()
{
    QTest::addColumn<std::vector<int>>("rangeValues");
    QTest::addColumn<int>("selected");

    // The limit comes out as 0, as -1 from an out-of-range selection, and as a negative item
    // value. Every case must still show zeros.
    QTest::newRow("limit 0") << std::vector<int>{0} << 0;
    QTest::newRow("no range selected: limit -1") << std::vector<int>{5, 6} << -1;
    QTest::newRow("negative item value") << std::vector<int>{-7} << 0;
}

void ProblemGeneratorTest::zeroOrNegativeLimitGivesZeros()
{
    QFETCH(std::vector<int>, rangeValues);
    QFETCH(int, selected);

    RecordingView view;
    // Aggregate assignment sets values and selected. enabled falls back to its default of true.
    view.range = {rangeValues, selected};
    RandomSource numbers;
    numbers.seedRandom(7);
    FakeClockTimer clock;
    CountingTick tick;
    Drill drill(view, numbers, clock, tick);

    for (int call = 1; call <= 3; ++call) {
        drill.startDrill();
        QCOMPARE(view.caption(Label::Whole), std::string("0"));
        QCOMPARE(view.caption(Label::Part1), std::string("0"));
        QCOMPARE(view.caption(Label::Part2), std::string("0"));
        // Each Start still adds one problem even when every number is 0.
        QCOMPARE(drill.state().problemCount, call);
    }
}

void ProblemGeneratorTest::counterGrowsByOnePerShownProblem()
{
    // With the largest range about half of all raw pairs are out of order; before the fix the
    // counter ran ahead by about 1.9 per problem.
    RecordingView view;
    view.range.selected = 15; // "1～20分"
    RandomSource numbers;
    numbers.seedRandom(2024);
    FakeClockTimer clock;
    CountingTick tick;
    Drill drill(view, numbers, clock, tick);

    drill.startDrill();
    // onDrillTick is called directly, with no clock involved. Each call must add exactly one
    // problem, whatever number of pairs were drawn and rejected.
    for (int shown = 2; shown <= 500; ++shown) {
        drill.onDrillTick();
        QCOMPARE(drill.state().problemCount, shown);
        QCOMPARE(view.caption(Label::Counter), integerText(shown));
        const int whole = std::stoi(view.caption(Label::Whole));
        const int part1 = std::stoi(view.caption(Label::Part1));
        const int part2 = std::stoi(view.caption(Label::Part2));
        // Every shown problem keeps 0 <= part1 <= whole <= limit and part2 = whole - part1.
        QVERIFY(0 <= part1 && part1 <= whole && whole <= 20);
        QCOMPARE(part2, whole - part1);
    }
    // One tick for the Start plus one for each of the 499 calls.
    QCOMPARE(tick.plays, 500);
}

void ProblemGeneratorTest::acceptedPairsAreUniform_data()
{
    QTest::addColumn<int>("rangeIndex");
    QTest::addColumn<int>("limit");

    QTest::newRow("1～5分") << 0 << 5;
    QTest::newRow("1～20分") << 15 << 20;
}

void ProblemGeneratorTest::acceptedPairsAreUniform()
{
    QFETCH(int, rangeIndex);
    QFETCH(int, limit);

    RecordingView view;
    view.range.selected = rangeIndex;
    view.pace.selected = 11; // untimed: every Start shows one problem
    RandomSource numbers;
    numbers.seedRandom(12345);
    FakeClockTimer clock;
    CountingTick tick;
    Drill drill(view, numbers, clock, tick);

    // The pairs with 0 <= part1 <= whole <= limit number (limit+1)(limit+2)/2: 21 for limit 5 and
    // 231 for limit 20.
    const int pairs = (limit + 1) * (limit + 2) / 2;
    // 400 expected per pair, so limit 5 takes 21 * 400 = 8400 starts.
    const int perPair = 400;
    std::map<std::pair<int, int>, int> seen;
    for (int i = 0; i < pairs * perPair; ++i) {
        drill.startDrill();
        ++seen[{drill.state().whole, drill.state().part1}];
    }

    // Every pair with 0 <= part1 <= whole <= limit, zeros included, and nothing else.
    QCOMPARE(static_cast<int>(seen.size()), pairs);
    // Pearson's statistic: the sum over pairs of (observed - expected)^2 / expected, with 400
    // expected for each pair.
    double chiSquare = 0;
    for (const auto &[pair, count] : seen) {
        QVERIFY(0 <= pair.second && pair.second <= pair.first && pair.first <= limit);
        const double deviation = count - perPair;
        chiSquare += deviation * deviation / perPair;
    }
    // Mean df, standard deviation sqrt(2 df): eight deviations above is far beyond chance,
    // yet a lost pair or a skew toward one end would exceed it many times over.
    const double degrees = pairs - 1;
    // For limit 5, df = 20 and the bound is 20 + 8 * sqrt(40), about 70.6. For limit 20, df = 230
    // and the bound is about 401.6.
    QVERIFY2(
        chiSquare < degrees + 8 * std::sqrt(2 * degrees),
        qPrintable(
            QStringLiteral("chi-square %1 for %2 degrees of freedom").arg(chiSquare).arg(degrees)));
}

void ProblemGeneratorTest::randomInRangeStaysWithinBothEnds_data()
{
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");

    QTest::newRow("ordinary") << 0 << 5 << 0 << 5;
    // Reversed bounds are swapped, and a negative bound counts as 0, so the expected set runs from
    // low to high.
    QTest::newRow("reversed arguments") << 9 << 3 << 3 << 9;
    QTest::newRow("equal bounds") << 4 << 4 << 4 << 4;
    QTest::newRow("negative low counts as 0") << -4 << 3 << 0 << 3;
    QTest::newRow("negative high counts as 0") << 6 << -1 << 0 << 6;
    QTest::newRow("both negative") << -1 << -7 << 0 << 0;
    QTest::newRow("two values") << 0 << 1 << 0 << 1;
}

void ProblemGeneratorTest::randomInRangeStaysWithinBothEnds()
{
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(int, low);
    QFETCH(int, high);

    RandomSource numbers;
    numbers.seedRandom(99);
    std::map<int, int> seen;
    for (int i = 0; i < 2000; ++i)
        ++seen[numbers.randomInRange(lo, hi)];
    QCOMPARE(seen.begin()->first, low);
    QCOMPARE(seen.rbegin()->first, high);
    // The lowest and highest values fix both ends. A size of high - low + 1 then means every value
    // in between appeared. With at most ten values, 2000 draws make a gap all but impossible.
    QCOMPARE(static_cast<int>(seen.size()), high - low + 1);
}

void ProblemGeneratorTest::sameSeedGivesSameProblems()
{
    // Each run builds its own view, clock and drill, so the seed is the only input that differs.
    auto run = [](std::uint32_t seed) {
        RecordingView view;
        view.range.selected = 15;
        RandomSource numbers;
        numbers.seedRandom(seed);
        FakeClockTimer clock;
        CountingTick tick;
        Drill drill(view, numbers, clock, tick);
        std::vector<std::pair<int, int>> problems;
        for (int i = 0; i < 50; ++i) {
            drill.startDrill();
            problems.emplace_back(drill.state().whole, drill.state().part1);
        }
        return problems;
    };
    QCOMPARE(run(31337), run(31337));
    // A neighbouring seed must change at least one of the 50 problems.
    QVERIFY(run(31337) != run(31338));
}

void ProblemGeneratorTest::textsAreTheLabelFormats_data()
{
    QTest::addColumn<double>("real");
    QTest::addColumn<QString>("text");

    QTest::newRow("integral") << 7.0 << "7";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -3.0 << "-3";
    QTest::newRow("large integral") << 2147483647.0 << "2147483647";
    // Non-integral values print with 13 significant digits, so one third shows thirteen threes
    // after the point.
    QTest::newRow("thirteen significant digits") << 1.0 / 3.0 << "0.3333333333333";
}

void ProblemGeneratorTest::textsAreTheLabelFormats()
{
    QFETCH(double, real);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(realText(real)), text);
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    QCOMPARE(QString::fromStdString(integerText(-2147483647 - 1)), QStringLiteral("-2147483648"));
}

QTEST_APPLESS_MAIN(ProblemGeneratorTest)
#include "tst_problem_generator.moc"
