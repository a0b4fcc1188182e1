// The Windows tick as XAudio2 plays it, under Wine into a private PulseAudio server: every
// tick's end comes back, so the eight voices are free again once their ticks have played; a
// burst faster than ticks end starts eight and drops the rest, and a second burst after the
// first has played out starts eight again; the output closes quickly enough for the queue to
// wait for it; and an output closed while its ticks sound, to open anew or for good, calls
// nothing back afterwards. What the server hears is checked end to end in
// tests/windows/quarnel_wine.sh.
#include "assets/embedded_assets.h"
#include "sound/tick_file.h"
#include "sound/tick_queue.h"
#include "sound/xaudio2_tick_output.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

using quarnel::sound::TickOutput;
using quarnel::sound::TickQueue;
using quarnel::sound::TickSound;

namespace {

// What one opening of an output was told through its `finished`, from XAudio2's thread.
struct Told
{
    std::mutex mutex;
    std::vector<std::uint32_t> ids;
    std::atomic<bool> closed{false};
    bool afterClose = false;

    TickOutput::Finished recorder()
    {
        return [this](std::uint32_t id) {
            const std::lock_guard lock(mutex);
            ids.push_back(id);
            afterClose = afterClose || closed;
        };
    }
    std::vector<std::uint32_t> sorted()
    {
        const std::lock_guard lock(mutex);
        std::vector<std::uint32_t> copy = ids;
        std::sort(copy.begin(), copy.end());
        return copy;
    }
};

} // namespace

class TestXAudio2Tick : public QObject
{
    Q_OBJECT

private slots:
    void voicesComeBackOnceTicksEnd()
    {
        std::unique_ptr<TickQueue> queue =
            quarnel::sound::createTickSound(quarnel::assetPath(quarnel::Asset::TickSound));

        // The output opens with the pupil's first input, as in the program. On a busy machine
        // the first tick may still find it opening, and be dropped by the rule.
        queue->getReady();
        QTest::qWait(1000);
        int asked = 0;
        while (queue->startedCount() == 0 && asked < 10) {
            queue->play();
            ++asked;
            QTRY_COMPARE_WITH_TIMEOUT(queue->startedCount() + queue->droppedCount(), asked, 5000);
        }
        QCOMPARE(queue->startedCount(), 1);
        QTest::qWait(1000);

        // A tick lasts 387 ms: of twelve plays at once, the ninth onwards finds eight sounding
        // for longer than the 250 ms a play may wait.
        const auto burst = [&] {
            for (int i = 0; i < 12; ++i)
                queue->play();
            asked += 12;
        };
        burst();
        QTRY_COMPARE_WITH_TIMEOUT(queue->startedCount() + queue->droppedCount(), asked, 3000);
        QCOMPARE(queue->startedCount(), 1 + TickSound::maxSounding);
        QTest::qWait(1000);
        burst();
        QTRY_COMPARE_WITH_TIMEOUT(queue->startedCount() + queue->droppedCount(), asked, 3000);
        QCOMPARE(queue->startedCount(), 1 + 2 * TickSound::maxSounding);

        // Let go in time for the queue to wait for it: one left to the program's exit may
        // crash it there.
        QElapsedTimer closing;
        closing.start();
        queue.reset();
        QCOMPARE_LT(closing.elapsed(), TickQueue::heldAfterMs);
    }

    void nothingIsCalledBackOnceClosed_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::newRow("opened anew") << true;
        QTest::newRow("destroyed") << false;
    }

    void nothingIsCalledBackOnceClosed()
    {
        QFETCH(bool, reopened);
        std::unique_ptr<TickOutput> output = quarnel::sound::createXAudio2Output(
            quarnel::sound::embeddedTickFile(quarnel::assetPath(quarnel::Asset::TickSound)));
        Told first;
        Told second;
        QVERIFY(output->open(first.recorder()));
        std::vector<std::uint32_t> secondIds;
        for (std::uint32_t id = 1; id <= TickSound::maxSounding; ++id) {
            QVERIFY(output->start(id));
            secondIds.push_back(100 + id);
        }
        // Closed a tenth of a second into ticks of 387 ms.
        QTest::qWait(100);
        if (reopened)
            QVERIFY(output->open(second.recorder()));
        else
            output.reset();
        first.closed = true;
        if (reopened) {
            for (const std::uint32_t id : secondIds)
                QVERIFY(output->start(id));
        }

        // Long after every tick of either opening would have ended.
        QTest::qWait(1500);
        {
            const std::lock_guard lock(first.mutex);
            QVERIFY(!first.afterClose);
        }
        if (reopened) {
            QCOMPARE(second.sorted(), secondIds);
            output.reset();
        }
    }
};

QTEST_GUILESS_MAIN(TestXAudio2Tick)
#include "tst_xaudio2_tick.moc"
