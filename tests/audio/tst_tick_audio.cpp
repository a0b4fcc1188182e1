// The tick as a sound server hears it (run through with-pulseaudio.sh or with-pipewire.sh): a
// 2-second drill in the real main window, recorded from the null sink's monitor with parec,
// must hold one full-length tick for every problem shown, starting within 50 ms of the
// problem (QUARNEL_TICK_LATEST_MS for a server that takes longer to start any stream), and
// nothing else; a second Start while a tick still sounds must add a second full
// tick, and so must Starts that come faster than ticks end; and a server that stalls must not
// release the ticks it held all at once.
//
// One clock for both sides: this process records when problems are shown, and timestamps the
// recording's pieces as they arrive, so every recorded sample gets a time on the same clock.
// A sample cannot arrive before it was played, so the times given to samples are upper
// bounds: a measured delay is never shorter than the real one.
#include "app/drill_binding.h"
#include "assets/embedded_assets.h"
#include "engine/random_source.h"
#include "ui/main_window.h"
#include "ui/precise_timer.h"

#include <tick_recording.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using quarnel::RandomSource;
using quarnel::test::correlation;
using quarnel::test::dot;
using quarnel::test::samplesPerMs;
using quarnel::ui::MainWindow;
using quarnel::ui::PreciseTimer;

namespace {

constexpr int rate = quarnel::test::tickRate;
// How far, in samples either way, the filter that fits a tick to its recording reaches.
constexpr std::size_t reach = 8;

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

std::vector<double> tickSamples()
{
    QFile file(quarnel::assetPath(quarnel::Asset::TickSound));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray wav = file.readAll();
    return quarnel::test::wavSamples(wav.toStdString());
}

// Solves a x = b for a symmetric positive definite `a` (n by n, by rows), by Cholesky: `b`
// becomes x and `a` is used up. False where `a` is not positive definite.
bool solvePositiveDefinite(std::vector<double> &a, std::vector<double> &b, std::size_t n)
{
    for (std::size_t j = 0; j < n; ++j) {
        double diagonal = a[j * n + j] - dot(&a[j * n], &a[j * n], j);
        if (!(diagonal > 0))
            return false;
        diagonal = std::sqrt(diagonal);
        a[j * n + j] = diagonal;
        for (std::size_t i = j + 1; i < n; ++i)
            a[i * n + j] = (a[i * n + j] - dot(&a[i * n], &a[j * n], j)) / diagonal;
    }
    for (std::size_t i = 0; i < n; ++i)
        b[i] = (b[i] - dot(&a[i * n], b.data(), i)) / a[i * n + i];
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t k = i + 1; k < n; ++k)
            b[i] -= a[k * n + i] * b[k];
        b[i] /= a[i * n + i];
    }
    return true;
}

// Fits `tick` at each of `starts` (its first sample in `recorded`) to the recording, all at
// once, each through a short filter of its own, and gives each as it sounded: from `reach`
// samples before its start to `reach` after its end. Empty where the fit fails.
// The server resamples the tick on its way to the recording, so no whole number of samples
// places the file exactly where it sounds; a filter under a millisecond long absorbs that, yet
// can neither shorten a tick nor explain any other sound. Fitting one tick at a time instead
// carries each fit's error into the next tick and into the ends of those it overlaps.
std::vector<std::vector<double>> fitTogether(const std::vector<double> &recorded,
                                             const std::vector<double> &tick,
                                             const std::vector<double> &autocorrelation,
                                             const std::vector<std::size_t> &starts)
{
    const std::size_t length = tick.size();
    const std::size_t width = 2 * reach + 1; // taps per tick
    const std::size_t unknowns = starts.size() * width;
    const auto offsetOf = [&](std::size_t u) {
        return static_cast<std::ptrdiff_t>(starts[u / width] + u % width) -
               static_cast<std::ptrdiff_t>(reach);
    };
    std::vector<double> gram(unknowns * unknowns);
    std::vector<double> filters(unknowns);
    for (std::size_t u = 0; u < unknowns; ++u) {
        for (std::size_t v = 0; v < unknowns; ++v) {
            const std::size_t lag = static_cast<std::size_t>(std::abs(offsetOf(v) - offsetOf(u)));
            gram[u * unknowns + v] = lag < length ? autocorrelation[lag] : 0;
        }
        // A touch of damping keeps neighbouring taps, nearly alike for a tick this dull at
        // the top of its band, from cancelling each other out in huge amounts.
        gram[u * unknowns + u] += 1e-5 * autocorrelation[0];
        filters[u] = dot(&recorded[static_cast<std::size_t>(offsetOf(u))], tick.data(), length);
    }
    if (!solvePositiveDefinite(gram, filters, unknowns))
        return {};

    std::vector<std::vector<double>> sounded(starts.size(),
                                             std::vector<double>(length + 2 * reach));
    for (std::size_t s = 0; s < starts.size(); ++s) {
        for (std::size_t k = 0; k < width; ++k) {
            for (std::size_t i = 0; i < length; ++i)
                sounded[s][k + i] += filters[s * width + k] * tick[i];
        }
    }
    return sounded;
}

// Records the null sink's monitor, on this process's event loop and clock.
class Recorder
{
public:
    bool start(const QString &sink)
    {
        m_clock.start();
        m_parec =
            std::make_unique<quarnel::test::ParecRecording>((sink + u(".monitor")).toStdString());
        if (!m_parec->ok())
            return false;
        m_notifier = std::make_unique<QSocketNotifier>(m_parec->fd(), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { collect(); });
        return true;
    }
    void stop()
    {
        m_notifier.reset();
        m_parec->stop();
        while (m_parec->fd() >= 0)
            collect();
    }
    [[nodiscard]] double now() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e6; }
    [[nodiscard]] const std::vector<double> &samples() const { return m_samples; }
    [[nodiscard]] double timeOf(std::size_t index) const { return m_parec->timeOf(index); }
    [[nodiscard]] std::size_t indexAt(double ms) const { return m_parec->indexAt(ms); }
    [[nodiscard]] double lostMs(std::size_t from, std::size_t to) const
    {
        return m_parec->lostMs(from, to);
    }

private:
    void collect()
    {
        m_parec->collect(now(), [this](std::int16_t sample) { m_samples.push_back(sample); });
    }

    QElapsedTimer m_clock;
    std::unique_ptr<quarnel::test::ParecRecording> m_parec;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<double> m_samples;
};

struct Tick
{
    double problemAtMs;
    std::size_t at = 0; // first sample in the recording; 0: not found
    double gain = 0;    // 1: as loud as the file
    double delayMs = 0; // from the problem to the tick's start
    double whole = 0;   // correlation with the tick as fitted, over its whole length
    double tail = 0;    // ... over its dying end
    double lostMs = 0;  // what the recording lacks across it
    double cutMs = 0;   // how much earlier than whole its second half sounded
};

// CPU time this process has used, in milliseconds.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double processCpuMs(const QString &pid)
{
    QFile stat(u("/proc/") + pid + u("/stat"));
    if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    if (fields.size() < 15)
        return 0;
    return (fields[13].toDouble() + fields[14].toDouble()) * 1000.0 /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

class TickAudioTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyProblemOfA2SecondDrillHasItsTick();
    void secondStartWhileATickSoundsOverlapsIt();
    void startsFasterThanTicksEndAreAllHeard();
    void stalledServerLetsNoTickOutLate();
    void windowClosesAtOnceWhileTheServerStalls();

private:
    QComboBox *combo(const char *name) { return m_window->findChild<QComboBox *>(u(name)); }
    QWidget *button(const char *name) { return m_window->findChild<QWidget *>(u(name)); }
    // Finds each problem's tick in the recording, in order, and takes it out of what is left;
    // `loudestLeft` is the loudest sample that no tick explains.
    std::vector<Tick> findTicks(const std::vector<double> &problemsAtMs, double &loudestLeft);
    void checkTicks(const std::vector<Tick> &ticks);
    // Fails, as a failure to measure, where the recording lost samples across `tick`.
    void expectRecordedWhole(const Tick &tick, std::size_t index);
    // Each problem has its tick, whole, in order, and nothing else sounded.
    // `maxLeftOver` bounds the loudest sample no tick explains: on the sink that does not
    // rewind, what is left of a tick cut short before its last 90 ms is louder than that.
    void expectEachHeardOnce(const std::vector<double> &problemsAtMs, double maxLeftOver = 100);
    // Runs `play` `count` times, 100 ms apart; gives the times just before each.
    std::vector<double> every100Ms(int count, const std::function<void()> &play);
    // Records `sink`'s monitor from now on, once half a second of silence is in: the recording
    // then runs before anything sounds.
    bool startRecording(const QString &sink);

    std::vector<double> m_tick;
    std::vector<double> m_autocorrelation; // of the tick, by lag
    RandomSource m_numbers;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<quarnel::DrillBinding> m_bound;
    MainWindow *m_window = nullptr;
};

void TickAudioTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") ||
        qEnvironmentVariableIsEmpty("QUARNEL_NULL_SINK"))
        QFAIL(
            "needs a sound server: run through tests/audio/with-pulseaudio.sh or with-pipewire.sh");
    m_tick = tickSamples();
    QCOMPARE(m_tick.size(), std::size_t{8544});
    for (std::size_t lag = 0; lag < m_tick.size(); ++lag)
        m_autocorrelation.push_back(dot(m_tick.data(), m_tick.data() + lag, m_tick.size() - lag));
    m_numbers.seedRandom(7);
}

void TickAudioTest::init()
{
    QVERIFY(startRecording(qEnvironmentVariable("QUARNEL_NULL_SINK")));
    m_bound = std::make_unique<quarnel::DrillBinding>(m_numbers);
    m_window = &m_bound->window();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTest::qWait(300);
}

void TickAudioTest::cleanup()
{
    m_window = nullptr;
    m_bound.reset();
    if (m_recorder)
        m_recorder->stop();
    m_recorder.reset();
}

bool TickAudioTest::startRecording(const QString &sink)
{
    if (m_recorder)
        m_recorder->stop();
    m_recorder = std::make_unique<Recorder>();
    return m_recorder->start(sink) &&
           QTest::qWaitFor([this] { return m_recorder->samples().size() > rate / 2; }, 10000);
}

std::vector<Tick> TickAudioTest::findTicks(const std::vector<double> &problemsAtMs,
                                           double &loudestLeft)
{
    const std::vector<double> &recorded = m_recorder->samples();
    const std::size_t length = m_tick.size();

    // Where: each problem's tick in order, each found on what the earlier ones left.
    std::vector<double> left = recorded;
    std::vector<Tick> ticks;
    for (std::size_t p = 0; p < problemsAtMs.size(); ++p) {
        const double problem = problemsAtMs[p];
        // Match only the part of the tick that sounds before the next problem's tick can
        // start; earlier ticks have been taken out of what is left already.
        std::size_t matched = length;
        if (p + 1 < problemsAtMs.size()) {
            const double gapMs = problemsAtMs[p + 1] - problem - 20;
            matched = std::clamp(static_cast<std::size_t>(std::max(0.0, gapMs) * samplesPerMs),
                                 static_cast<std::size_t>(50 * samplesPerMs), length);
        }
        const std::size_t from = std::max(m_recorder->indexAt(problem - 30), reach);
        const std::size_t to = m_recorder->indexAt(problem + 300);
        Tick best{problem};
        double bestScore = 0;
        for (std::size_t at = from; at < to && at + length + reach <= left.size(); ++at) {
            const double score = correlation(&left[at], m_tick.data(), matched);
            if (score > bestScore) {
                bestScore = score;
                best.at = at;
            }
        }
        if (bestScore > 0) {
            const double gain = dot(&left[best.at], m_tick.data(), matched) /
                                dot(m_tick.data(), m_tick.data(), matched);
            for (std::size_t i = 0; i < length; ++i)
                left[best.at + i] -= gain * m_tick[i];
        }
        ticks.push_back(best);
    }

    // How loud, and how the server shaped each: all fitted at once.
    std::vector<std::size_t> found;
    std::vector<std::size_t> starts;
    for (std::size_t t = 0; t < ticks.size(); ++t) {
        if (ticks[t].at > 0) {
            found.push_back(t);
            starts.push_back(ticks[t].at);
        }
    }
    const std::vector<std::vector<double>> sounded =
        fitTogether(recorded, m_tick, m_autocorrelation, starts);
    if (sounded.size() != found.size()) {
        // Cannot happen with the fit's damping; should it, every tick fails as not heard.
        qWarning("the ticks could not be fitted to the recording");
        loudestLeft = std::numeric_limits<double>::infinity();
        return ticks;
    }
    const std::size_t span = length + 2 * reach;
    left = recorded;
    for (std::size_t f = 0; f < found.size(); ++f) {
        for (std::size_t i = 0; i < span; ++i)
            left[starts[f] - reach + i] -= sounded[f][i];
    }

    // Judge each tick against what is left plus the tick itself, free of the others.
    const auto tailFrom = static_cast<std::size_t>(200 * samplesPerMs) + reach;
    const auto tailTo = static_cast<std::size_t>(340 * samplesPerMs) + reach;
    for (std::size_t f = 0; f < found.size(); ++f) {
        Tick &tick = ticks[found[f]];
        const std::vector<double> &own = sounded[f];
        const auto start = static_cast<std::ptrdiff_t>(tick.at - reach);
        std::vector<double> alone(left.begin() + start,
                                  left.begin() + start + static_cast<std::ptrdiff_t>(span));
        for (std::size_t i = 0; i < span; ++i)
            alone[i] += own[i];
        tick.gain = std::sqrt(dot(own.data(), own.data(), span) / m_autocorrelation[0]);
        tick.whole = correlation(alone.data(), own.data(), span);
        tick.tail = correlation(alone.data() + tailFrom, own.data() + tailFrom, tailTo - tailFrom);
        tick.delayMs = m_recorder->timeOf(tick.at) - tick.problemAtMs;
    }

    // A tick that is not whole tells how: its second half earlier than it should be (a piece
    // missing) or later (a pause in it), and whether the recording itself lost samples there.
    const std::size_t half = length / 2;
    const auto shiftLimit = static_cast<std::ptrdiff_t>(200 * samplesPerMs);
    for (const std::size_t t : found) {
        Tick &tick = ticks[t];
        tick.lostMs = m_recorder->lostMs(tick.at, tick.at + length);
        if (tick.whole > 0.999)
            continue;
        double bestScore = 0;
        for (std::ptrdiff_t shift = -shiftLimit; shift <= shiftLimit; ++shift) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(tick.at + half) + shift;
            if (at < 0 || static_cast<std::size_t>(at) + half > recorded.size())
                continue;
            const double score =
                correlation(&recorded[static_cast<std::size_t>(at)], &m_tick[half], half / 2);
            if (score > bestScore) {
                bestScore = score;
                tick.cutMs = -static_cast<double>(shift) / samplesPerMs;
            }
        }
    }

    // Nothing else sounded: what is left is silence.
    loudestLeft = 0;
    for (const double sample : left)
        loudestLeft = std::max(loudestLeft, std::abs(sample));
    qInfo("loudest sample left over: %.0f (the tick peaks at 8478)", loudestLeft);
    return ticks;
}

void TickAudioTest::checkTicks(const std::vector<Tick> &ticks)
{
    const int latestMs = qEnvironmentVariableIsSet("QUARNEL_TICK_LATEST_MS")
                             ? qEnvironmentVariableIntValue("QUARNEL_TICK_LATEST_MS")
                             : 50;
    // Every tick is logged before any is judged, so that a failure shows all of them.
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const Tick &tick = ticks[i];
        qInfo("problem %zu at %.1f ms: tick after %.1f ms, gain %.3f, match %.4f, end %.4f, "
              "second half %.1f ms early, recording short by %.1f ms across it",
              i + 1, tick.problemAtMs, tick.delayMs, tick.gain, tick.whole, tick.tail, tick.cutMs,
              tick.lostMs);
    }
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const Tick &tick = ticks[i];
        const QByteArray which = QByteArray::number(static_cast<qulonglong>(i + 1));
        const bool whole =
            tick.gain > 0.8 && tick.gain < 1.25 && tick.whole > 0.98 && tick.tail > 0.9;
        if (!whole)
            expectRecordedWhole(tick, i);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(tick.gain > 0.8 && tick.gain < 1.25,
                 "problem " + which + ": no tick at full volume");
        QVERIFY2(tick.whole > 0.98, "problem " + which + ": the tick is not the whole sound");
        QVERIFY2(tick.tail > 0.9, "problem " + which + ": the tick's end is missing");
        // The null sink mixes up to its latency (10 ms here) ahead of its clock, and its
        // monitor passes samples on as they are mixed, so a tick may seem to start that early.
        QVERIFY2(tick.delayMs > -30, "problem " + which + ": the tick came before the problem");
        QVERIFY2(tick.delayMs <= latestMs, "problem " + which + ": the tick came more than " +
                                               QByteArray::number(latestMs) + " ms late");
    }
}

void TickAudioTest::expectRecordedWhole(const Tick &tick, std::size_t index)
{
    // Samples lost on the way to the recorder break a tick in the recording that the sink
    // played whole: that is a failure to hear it, told apart from a tick played broken.
    QVERIFY2(tick.at == 0 || tick.lostMs < 5,
             "problem " + QByteArray::number(static_cast<qulonglong>(index + 1)) +
                 ": the recording lost " + QByteArray::number(tick.lostMs, 'f', 1) +
                 " ms across its tick, which cannot be judged from it");
}

void TickAudioTest::expectEachHeardOnce(const std::vector<double> &problemsAtMs, double maxLeftOver)
{
    double loudestLeft = 0;
    const std::vector<Tick> ticks = findTicks(problemsAtMs, loudestLeft);
    QCOMPARE(ticks.size(), problemsAtMs.size());
    for (std::size_t i = 1; i < ticks.size(); ++i)
        QVERIFY2(ticks[i].at > ticks[i - 1].at, "the ticks came out of order");
    checkTicks(ticks);
    if (loudestLeft >= maxLeftOver) {
        for (std::size_t i = 0; i < ticks.size(); ++i)
            expectRecordedWhole(ticks[i], i);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(loudestLeft < maxLeftOver, "something else sounded, or a tick was broken");
}

std::vector<double> TickAudioTest::every100Ms(int count, const std::function<void()> &play)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        times.push_back(m_recorder->now());
        play();
        QTest::qWait(100);
    }
    return times;
}

void TickAudioTest::everyProblemOfA2SecondDrillHasItsTick()
{
    combo("组合框_时间")->setCurrentIndex(0); // 每题2秒
    std::vector<double> problems;
    connect(m_window->findChild<PreciseTimer *>(u("时钟1")), &PreciseTimer::tick, this,
            [&] { problems.push_back(m_recorder->now()); });

    problems.push_back(m_recorder->now());
    QTest::mouseClick(button("按钮_20以内分"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(problems.size() >= 6, 20000);
    QTest::mouseClick(button("按钮_停止"), Qt::LeftButton);
    problems.resize(6);

    // Let the last tick play out.
    QTest::qWait(1000);
    m_recorder->stop();

    // What the idle window and player cost, with nothing recording any more.
    const double cpuBefore = cpuMs();
    const QString pulsePid = qEnvironmentVariable("QUARNEL_PULSE_PID");
    const double pulseBefore = processCpuMs(pulsePid);
    QElapsedTimer idle;
    idle.start();
    QTest::qWait(3000);
    const auto idleMs = static_cast<double>(idle.elapsed());
    qInfo("idle for %.0f ms after the drill: this process used %.2f %% of a core, the sound "
          "server %.2f %%",
          idleMs, 100.0 * (cpuMs() - cpuBefore) / idleMs,
          100.0 * (processCpuMs(pulsePid) - pulseBefore) / idleMs);

    expectEachHeardOnce(problems);
}

void TickAudioTest::secondStartWhileATickSoundsOverlapsIt()
{
    combo("组合框_时间")->setCurrentIndex(11); // 不计时: only the Starts make problems
    std::vector<double> problems;
    problems.push_back(m_recorder->now());
    QTest::mouseClick(button("按钮_20以内分"), Qt::LeftButton);
    QTest::qWait(150);
    problems.push_back(m_recorder->now());
    QTest::mouseClick(button("按钮_20以内分"), Qt::LeftButton);
    QTest::qWait(1000);
    m_recorder->stop();

    expectEachHeardOnce(problems);
}

void TickAudioTest::startsFasterThanTicksEndAreAllHeard()
{
    // Start pressed faster than a tick ends: four ticks sound at once, and each is heard whole.
    combo("组合框_时间")->setCurrentIndex(11); // 不计时
    const std::vector<double> problems =
        every100Ms(11, [this] { QTest::mouseClick(button("按钮_20以内分"), Qt::LeftButton); });
    QTest::qWait(1500);
    m_recorder->stop();

    expectEachHeardOnce(problems);
}

void TickAudioTest::stalledServerLetsNoTickOutLate()
{
    // A sound server stopped for 5 s in the middle of a drill: the ticks of the problems shown
    // meanwhile must not all come out at once when it resumes (they did, at twice a tick's
    // peak, and more of them clipped), and the drill ticks again after it.
    const pid_t server = qEnvironmentVariableIntValue("QUARNEL_PULSE_PID");
    QVERIFY(server > 0);
    combo("组合框_时间")->setCurrentIndex(0); // 每题2秒
    int problemsWhileStopped = 0;
    int problemsHeard = 1; // Start's
    bool stopped = false;
    connect(m_window->findChild<PreciseTimer *>(u("时钟1")), &PreciseTimer::tick, this,
            [&] { ++(stopped ? problemsWhileStopped : problemsHeard); });
    QTest::mouseClick(button("按钮_20以内分"), Qt::LeftButton);
    QTest::qWait(500);

    QCOMPARE(kill(server, SIGSTOP), 0);
    stopped = true;
    // The window goes on drilling: nothing that plays the tick waits for the server.
    QTest::qWait(5000);
    stopped = false;
    QCOMPARE(kill(server, SIGCONT), 0);
    QCOMPARE_GE(problemsWhileStopped, 2);
    QTest::qWait(1500);
    m_recorder->stop();
    const int problemsAfter = problemsHeard;

    double loudest = 0;
    int clipped = 0;
    for (const double sample : m_recorder->samples()) {
        loudest = std::max(loudest, std::abs(sample));
        clipped += std::abs(sample) >= 32767 ? 1 : 0;
    }
    // Each tick heard adds its energy: the ticks of the problems shown while the server was
    // stopped add none, bar the one whose start the server held, which is cancelled as soon
    // as its start returns. On a sound card that cuts it within a round trip; the null sink
    // mixes the seconds it missed at once, ahead of the cancel, and let it out whole in 2
    // runs of 9, a part in 1. With the drop rule off, the held ticks added 2 or 4 ticks' worth.
    const std::vector<double> &recorded = m_recorder->samples();
    const double ticksHeard =
        dot(recorded.data(), recorded.data(), recorded.size()) / m_autocorrelation[0];
    qInfo("across the stall: loudest sample %.0f, %d clipped; %d problems shown, %d of them "
          "while stopped, ticks' worth of sound heard %.2f",
          loudest, clipped, problemsAfter + problemsWhileStopped, problemsWhileStopped, ticksHeard);
    QVERIFY2(ticksHeard < problemsAfter + 1.5, "ticks came out late");
    QCOMPARE(clipped, 0);
    // Ticks 2 s apart never overlap; two let out together reach up to twice a tick's peak.
    QVERIFY2(loudest <= 1.5 * 8478, "ticks held by the server came out together");

    QVERIFY(startRecording(qEnvironmentVariable("QUARNEL_NULL_SINK")));
    std::vector<double> problems;
    connect(m_window->findChild<PreciseTimer *>(u("时钟1")), &PreciseTimer::tick, this,
            [&] { problems.push_back(m_recorder->now()); });
    QTRY_VERIFY_WITH_TIMEOUT(problems.size() >= 2, 10000);
    QTest::mouseClick(button("按钮_停止"), Qt::LeftButton);
    problems.resize(2);
    QTest::qWait(1000);
    m_recorder->stop();
    expectEachHeardOnce(problems);
}

void TickAudioTest::windowClosesAtOnceWhileTheServerStalls()
{
    // The first tick's connection hangs on a stopped server; closing the window must not wait
    // for it.
    const pid_t server = qEnvironmentVariableIntValue("QUARNEL_PULSE_PID");
    QVERIFY(server > 0);
    combo("组合框_时间")->setCurrentIndex(11); // 不计时
    QCOMPARE(kill(server, SIGSTOP), 0);
    QTest::mouseClick(button("按钮_20以内分"), Qt::LeftButton);
    QTest::qWait(300);
    QElapsedTimer closing;
    closing.start();
    m_window = nullptr;
    m_bound.reset();
    const qint64 closeMs = closing.elapsed();
    QCOMPARE(kill(server, SIGCONT), 0);
    qInfo("closed in %lld ms with the server stopped", closeMs);
    QCOMPARE_LT(closeMs, 100);
}

QTEST_MAIN(TickAudioTest)
#include "tst_tick_audio.moc"
