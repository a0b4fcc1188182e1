// The Windows tick on a PC with no sound device at all (under Wine with no sound server and no
// sound card: run through tests/audio/with-alsa-file.sh --no-device): a drill's ticks are
// dropped in silence, the missing device is told once rather than with every tick, XAudio2 is
// never loaded for it, and the output lets go in time.
#include "assets/embedded_assets.h"
#include "sound/tick_queue.h"
#include "tests/support/sound_warnings.h"

#include <QElapsedTimer>
#include <QTest>

#include <qt_windows.h>

#include <memory>

using quarnel::sound::TickQueue;

class TestXAudio2NoDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!qEnvironmentVariable("PULSE_SERVER").startsWith(QStringLiteral("unix:")))
            QFAIL("needs a machine without sound: run through tests/audio/with-alsa-file.sh "
                  "--no-device");
    }

    void aDrillGoesOnSilentAndTheMissingDeviceIsToldOnce()
    {
        std::unique_ptr<TickQueue> queue =
            quarnel::sound::createTickSound(quarnel::assetPath(quarnel::Asset::TickSound));
        // Each tick opens anew and finds no device.
        quarnel::test::dropADrillTellingOnce(*queue, QStringLiteral("no sound device"));
        if (QTest::currentTestFailed())
            return;
        for (const wchar_t *xaudio2 : {L"xaudio2_9.dll", L"xaudio2_8.dll"})
            QVERIFY(!GetModuleHandleW(xaudio2));

        QElapsedTimer closing;
        closing.start();
        queue.reset();
        QCOMPARE_LT(closing.elapsed(), TickQueue::heldAfterMs);
    }
};

QTEST_GUILESS_MAIN(TestXAudio2NoDevice)
#include "tst_xaudio2_no_device.moc"
