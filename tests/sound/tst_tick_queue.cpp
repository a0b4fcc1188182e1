// The rule every tick follows, against an output that is as slow as a table row makes it:
// a play returns at once whatever the output does, the output opens ahead of the first play,
// ticks asked for while it opens start once it is ready, and a tick that cannot start within
// 250 ms, or finds 8 sounding for longer than that, is dropped instead of coming out late; and
// the queue lets its output go before it is gone, unless a stalled server holds the worker.
// The real output is heard in tests/audio.
#include "sound/tick_queue.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using quarnel::sound::TickOutput;
using quarnel::sound::TickQueue;

namespace {

struct Timing
{
    int openMs = 0;         // opening takes so long
    bool openFails = false; // no sound server
    int startMs = 0;        // each start takes so long (a stalled server)
    int soundMs = 0;        // each tick sounds so long once started
    int closeMs = 0;        // letting the output go takes so long
};

// Where a stalled server holds the worker when the queue goes.
enum class Stall { None, InStart, InClose };

struct Record
{
    std::atomic<int> prepares = 0;
    std::atomic<int> opens = 0;    // counted as the open begins
    std::atomic<int> starting = 0; // counted as the start begins
    std::atomic<int> started = 0;
    std::atomic<int> cancelled = 0;

    std::atomic<bool> closed = false; // set as the output's destructor returns

    // With `holdStarts` or `holdClose`, each start or the output's destructor waits in
    // waitForLetGo() until the test lets go: a server stalled for as long as the test needs.
    bool holdStarts = false;
    bool holdClose = false;
    std::atomic<bool> holding = false;
    std::mutex mutex;
    std::condition_variable changed;
    bool letGo = false;
    void waitForLetGo()
    {
        holding = true;
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return letGo; });
    }
    void endStall()
    {
        const std::lock_guard lock(mutex);
        letGo = true;
        changed.notify_all();
    }
};

// Spins rather than polls, so that the caller acts within microseconds of the change.
template<typename Condition>
bool waitUntil(Condition condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class SlowOutput final : public TickOutput
{
public:
    SlowOutput(Timing timing, std::shared_ptr<Record> record)
        : m_timing(timing)
        , m_record(std::move(record))
    {}
    SlowOutput(const SlowOutput &) = delete;
    SlowOutput &operator=(const SlowOutput &) = delete;
    ~SlowOutput() override
    {
        // The sounding ticks end before `m_finished` goes.
        m_sounding.clear();
        if (m_record->holdClose)
            m_record->waitForLetGo();
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.closeMs));
        m_record->closed = true;
    }

    void prepare() override { ++m_record->prepares; }
    bool open(Finished finished) override
    {
        ++m_record->opens;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.openMs));
        m_finished = std::move(finished);
        return !m_timing.openFails;
    }
    bool start(std::uint32_t id) override
    {
        ++m_record->starting;
        if (m_record->holdStarts)
            m_record->waitForLetGo();
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.startMs));
        ++m_record->started;
        m_sounding.emplace_back([this, id] {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.soundMs));
            m_finished(id);
        });
        return true;
    }
    void cancel(std::uint32_t) override { ++m_record->cancelled; }

private:
    Timing m_timing;
    std::shared_ptr<Record> m_record;
    Finished m_finished;
    std::vector<std::jthread> m_sounding;
};

} // namespace

Q_DECLARE_METATYPE(Timing)
Q_DECLARE_METATYPE(Stall)

class TickQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void eachPlayStartsInTimeOrNotAtAll_data();
    void eachPlayStartsInTimeOrNotAtAll();
    void noServerIsTriedAgainWithTheNextPlay();
    void outputOpensAheadOfTheFirstPlay();
    void getReadyOpensTheOutputAtOnce();
    void playsWhileTheOutputOpensReturnAtOnce();
    void playsWaitingOnAStalledStartAreDroppedAsTheyAge();
    void outputIsLetGoBeforeTheQueueIsGone_data();
    void outputIsLetGoBeforeTheQueueIsGone();
};

void TickQueueTest::eachPlayStartsInTimeOrNotAtAll_data()
{
    QTest::addColumn<Timing>("timing");
    QTest::addColumn<int>("plays"); // asked for at once
    QTest::addColumn<int>("started");
    QTest::addColumn<int>("cancelled"); // started late, stopped at once
    QTest::addColumn<int>("dropped");

    QTest::newRow("ready output") << Timing{0, false, 0, 400} << 2 << 2 << 0 << 0;
    // Two quick Starts right after launch.
    QTest::newRow("asked for while opening") << Timing{150, false, 0, 400} << 2 << 2 << 0 << 0;
    QTest::newRow("opening takes too long") << Timing{400, false, 0, 400} << 2 << 0 << 0 << 2;
    QTest::newRow("no sound server") << Timing{0, true, 0, 400} << 2 << 0 << 0 << 2;
    // A server stopped with SIGSTOP: the tick it held comes too late and is stopped, those
    // asked for meanwhile are dropped, and none comes out with the others when it resumes.
    QTest::newRow("stalled server") << Timing{0, false, 600, 400} << 3 << 1 << 1 << 3;
    QTest::newRow("more than 8 sounding") << Timing{0, false, 0, 1000} << 10 << 8 << 0 << 2;
    QTest::newRow("a tick ends in time for the 9th")
        << Timing{0, false, 0, 100} << 10 << 10 << 0 << 0;
}

void TickQueueTest::eachPlayStartsInTimeOrNotAtAll()
{
    QFETCH(Timing, timing);
    QFETCH(int, plays);
    QFETCH(int, started);
    QFETCH(int, cancelled);
    QFETCH(int, dropped);

    auto record = std::make_shared<Record>();
    TickQueue queue(std::make_unique<SlowOutput>(timing, record));
    QElapsedTimer asking;
    asking.start();
    for (int i = 0; i < plays; ++i)
        queue.play();
    // However slow the output, the caller is never held up.
    QCOMPARE_LT(asking.elapsed(), 20);

    QTRY_COMPARE_WITH_TIMEOUT(queue.startedCount() + queue.droppedCount(), plays, 5000);
    QCOMPARE(record->started.load(), started);
    QCOMPARE(record->cancelled.load(), cancelled);
    QCOMPARE(queue.droppedCount(), dropped);
    QCOMPARE(queue.startedCount(), started - cancelled);
}

void TickQueueTest::noServerIsTriedAgainWithTheNextPlay()
{
    // A sound server started after the program gives the drill its tick back.
    auto record = std::make_shared<Record>();
    TickQueue queue(std::make_unique<SlowOutput>(Timing{0, true, 0, 100}, record));
    queue.play();
    QTRY_COMPARE(queue.droppedCount(), 1);
    queue.play();
    QTRY_COMPARE(queue.droppedCount(), 2);
    QCOMPARE(record->opens.load(), 2);
}

void TickQueueTest::outputOpensAheadOfTheFirstPlay()
{
    // A backend that takes longer to load than a tick may wait: a drill's first tick, a few
    // seconds after the start, is heard all the same.
    auto record = std::make_shared<Record>();
    TickQueue queue(std::make_unique<SlowOutput>(Timing{400, false, 0, 100}, record));
    QTest::qWait(TickQueue::openAheadAfterMs + 600);
    QCOMPARE(record->opens.load(), 1);
    queue.play();
    QTRY_COMPARE(queue.startedCount(), 1);
    QCOMPARE(queue.droppedCount(), 0);
    QCOMPARE(record->opens.load(), 1);
}

void TickQueueTest::getReadyOpensTheOutputAtOnce()
{
    // Nothing is connected for a program started and left alone, only prepared; the pupil's
    // first input opens the output, and a Start right after it finds it ready.
    auto record = std::make_shared<Record>();
    TickQueue queue(std::make_unique<SlowOutput>(Timing{200, false, 0, 100}, record));
    QTRY_COMPARE(record->prepares.load(), 1);
    QTest::qWait(100);
    QCOMPARE(record->opens.load(), 0);
    QElapsedTimer asking;
    asking.start();
    queue.getReady();
    QCOMPARE_LT(asking.elapsed(), 20);
    QVERIFY(waitUntil([&] { return record->opens.load() == 1; }));
    QTest::qWait(300);
    queue.play();
    QTRY_COMPARE(queue.startedCount(), 1);
    QCOMPARE(queue.droppedCount(), 0);
    QCOMPARE(record->opens.load(), 1);
}

void TickQueueTest::playsWhileTheOutputOpensReturnAtOnce()
{
    // The first tick after launch connects to the sound server, which takes its time; the
    // pupil's next Starts land while it does.
    auto record = std::make_shared<Record>();
    TickQueue queue(std::make_unique<SlowOutput>(Timing{200, false, 0, 100}, record));
    queue.play();
    QVERIFY(waitUntil([&] { return record->opens.load() == 1; }));
    QElapsedTimer asking;
    asking.start();
    for (int i = 0; i < 3; ++i)
        queue.play();
    // Far below the 200 ms the open takes.
    QCOMPARE_LT(asking.elapsed(), 50);
    QTRY_COMPARE_WITH_TIMEOUT(queue.startedCount() + queue.droppedCount(), 4, 5000);
}

void TickQueueTest::playsWaitingOnAStalledStartAreDroppedAsTheyAge()
{
    // A server stopped with SIGSTOP in the middle of a start, and a new problem every 300 ms
    // meanwhile: each play lets go of the waiting ones older than 250 ms, so the ticks do not
    // pile up for as long as the stall lasts.
    auto record = std::make_shared<Record>();
    record->holdStarts = true;
    const auto stallEnds = qScopeGuard([&] { record->endStall(); });
    TickQueue queue(std::make_unique<SlowOutput>(Timing{0, false, 0, 100}, record));
    queue.play();
    QVERIFY(waitUntil([&] { return record->starting.load() == 1; }));
    for (int i = 1; i <= 3; ++i) {
        queue.play();
        QCOMPARE(queue.droppedCount(), i - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    // The stalled tick comes too late and is stopped; the last one waited too long as well.
    record->endStall();
    QTRY_COMPARE_WITH_TIMEOUT(queue.droppedCount(), 4, 5000);
    QCOMPARE(record->started.load(), 1);
    QCOMPARE(record->cancelled.load(), 1);
    QCOMPARE(queue.startedCount(), 0);
}

void TickQueueTest::outputIsLetGoBeforeTheQueueIsGone_data()
{
    QTest::addColumn<Timing>("timing");
    QTest::addColumn<bool>("play"); // one tick first
    QTest::addColumn<Stall>("stall");
    QTest::addColumn<bool>("closedOnReturn");
    QTest::addColumn<int>("maxReturnMs");

    constexpr int held = TickQueue::heldAfterMs;
    QTest::newRow("never opened") << Timing{} << false << Stall::None << true << 50;
    QTest::newRow("idle") << Timing{0, false, 0, 0, 0} << true << Stall::None << true << 50;
    QTest::newRow("slow to close")
        << Timing{0, false, 0, 0, 80} << true << Stall::None << true << 80 + 50;
    // A program closed while a tick starts: the start comes back, then the output goes.
    QTest::newRow("start under way")
        << Timing{0, false, 100, 0, 0} << true << Stall::InStart << true << 100 + 50;
    // A server stopped long before the window closes: not waited for at all.
    QTest::newRow("held in a start") << Timing{} << true << Stall::InStart << false << 50;
    // A server that stops as the output closes: waited for as long as a close may take.
    QTest::newRow("held in closing") << Timing{} << true << Stall::InClose << false << held + 50;
}

void TickQueueTest::outputIsLetGoBeforeTheQueueIsGone()
{
    // An output still closing while the program ends runs into the teardown of the libraries
    // it uses (XAudio2 under Wine crashed the program at its exit).
    QFETCH(Timing, timing);
    QFETCH(bool, play);
    QFETCH(Stall, stall);
    QFETCH(bool, closedOnReturn);
    QFETCH(int, maxReturnMs);

    auto record = std::make_shared<Record>();
    // "start under way" is a start that is slow, not held.
    record->holdStarts = stall == Stall::InStart && timing.startMs == 0;
    record->holdClose = stall == Stall::InClose;
    const auto stallEnds = qScopeGuard([&] { record->endStall(); });
    auto queue = std::make_unique<TickQueue>(std::make_unique<SlowOutput>(timing, record));
    if (play) {
        queue->play();
        QVERIFY(waitUntil([&] { return record->starting.load() == 1; }));
        if (record->holdStarts) {
            QVERIFY(waitUntil([&] { return record->holding.load(); }));
            QTest::qWait(TickQueue::heldAfterMs + 100);
        } else if (stall != Stall::InStart) {
            QTRY_COMPARE(queue->startedCount(), 1);
        }
    }

    QElapsedTimer closing;
    closing.start();
    queue.reset();
    const qint64 returnMs = closing.elapsed();
    QCOMPARE(record->closed.load(), closedOnReturn);
    QCOMPARE_LT(returnMs, maxReturnMs);

    // A worker left to a stalled server ends on its own once the server answers again.
    record->endStall();
    QTRY_VERIFY(record->closed.load());
}

QTEST_GUILESS_MAIN(TickQueueTest)
#include "tst_tick_queue.moc"
