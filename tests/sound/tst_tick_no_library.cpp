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
        std::unique_ptr<TickQueue> queue =
            quarnel::sound::createTickSound(quarnel::assetPath(quarnel::Asset::TickSound));
        quarnel::test::dropADrillTellingOnce(*queue, QStringLiteral("no libcanberra: "));
        if (QTest::currentTestFailed())
            return;

        QElapsedTimer closing;
        closing.start();
        queue.reset();
        QCOMPARE_LT(closing.elapsed(), TickQueue::heldAfterMs);
    }
};

QTEST_GUILESS_MAIN(TickNoLibraryTest)
#include "tst_tick_no_library.moc"
