// The Windows tick as XAudio2 plays it, under Wine into a private PulseAudio server: every
// tick's end comes back, so the eight voices are free again once their ticks have played; a
// burst faster than ticks end starts eight and drops the rest, and a second burst after the
// first has played out starts eight again; and the output closes quickly enough for the
// queue to wait for it. What the server hears is checked end to end in
// tests/windows/quarnel_wine.sh.
#include "assets/embedded_assets.h"
#include "sound/tick_queue.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using quarnel::sound::TickQueue;
using quarnel::sound::TickSound;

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
};

QTEST_GUILESS_MAIN(TestXAudio2Tick)
#include "tst_xaudio2_tick.moc"
