// The tick on a Linux machine whose libcanberra will not load (run with a broken
// libcanberra.so.0 first on LD_LIBRARY_PATH): a drill's ticks are dropped in silence, the
// reason is told once rather than with every tick, and the output lets go in time.
#include "assets/embedded_assets.h"
#include "sound/tick_queue.h"
#include "tests/support/sound_warnings.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using quarnel::sound::TickQueue;

class TickNoLibraryTest : public QObject
{
    Q_OBJECT

private slots:
    void aDrillGoesOnSilentAndTheMissingLibraryIsToldOnce()
    {
        const quarnel::test::SoundWarnings warnings;
        std::unique_ptr<TickQueue> queue =
            quarnel::sound::createTickSound(quarnel::assetPath(quarnel::Asset::TickSound));
        queue->getReady();
        QTest::qWait(500);

        // A drill's ticks, a problem every 300 ms: each tries to open the output again.
        for (int asked = 1; asked <= 5; ++asked) {
            queue->play();
            QTRY_COMPARE_WITH_TIMEOUT(queue->startedCount() + queue->droppedCount(), asked, 5000);
            QTest::qWait(300);
        }
        QCOMPARE(queue->startedCount(), 0);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.list().constFirst().startsWith(QStringLiteral("no libcanberra: ")),
                 qPrintable(warnings.list().constFirst()));

        QElapsedTimer closing;
        closing.start();
        queue.reset();
        QCOMPARE_LT(closing.elapsed(), TickQueue::heldAfterMs);
    }
};

QTEST_GUILESS_MAIN(TickNoLibraryTest)
#include "tst_tick_no_library.moc"
