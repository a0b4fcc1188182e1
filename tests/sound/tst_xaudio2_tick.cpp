// The Windows tick as XAudio2 plays it, under Wine into a private PulseAudio server: every
// tick's end comes back, so the eight voices are free again once their ticks have played; a
// burst faster than ticks end starts eight and drops the rest, and a second burst after the
// first has played out starts eight again. What the server hears is checked end to end in
// tests/windows/quarnel_wine.sh.
#include "assets/embedded_assets.h"
#include "sound/tick_queue.h"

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
        std::unique_ptr<TickSound> sound(quarnel::sound::createTickSound(
            quarnel::assetPath(quarnel::Asset::TickSound), nullptr));
        auto *queue = dynamic_cast<TickQueue *>(sound.get());
        QVERIFY(queue);

        // The output opens with the first play; its tick starts once it is open.
        queue->play();
        QTRY_COMPARE_WITH_TIMEOUT(queue->startedCount() + queue->droppedCount(), 1, 5000);
        QCOMPARE(queue->startedCount(), 1);
        QTest::qWait(1000);

        const auto burst = [&] {
            for (int i = 0; i < 12; ++i) {
                queue->play();
                QTest::qWait(10);
            }
        };
        // A tick lasts 387 ms: the ninth play onwards finds eight sounding for longer than
        // the 250 ms a play may wait.
        burst();
        QTRY_COMPARE_WITH_TIMEOUT(queue->startedCount() + queue->droppedCount(), 13, 3000);
        QCOMPARE(queue->startedCount(), 1 + TickSound::maxSounding);
        QTest::qWait(1000);
        burst();
        QTRY_COMPARE_WITH_TIMEOUT(queue->startedCount() + queue->droppedCount(), 25, 3000);
        QCOMPARE(queue->startedCount(), 1 + 2 * TickSound::maxSounding);
    }
};

QTEST_GUILESS_MAIN(TestXAudio2Tick)
#include "tst_xaudio2_tick.moc"
