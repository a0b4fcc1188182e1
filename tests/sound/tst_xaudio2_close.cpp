// The Windows tick's output let go while its ticks sound, for good or to open anew after the
// device went away, against a stand-in for xaudio2_9.dll (xaudio2_recorder.cpp, put in place by
// with-xaudio2-recorder.sh) that is stricter than Wine's: an engine released with a source
// voice still alive calls that voice back one last time, and records it. Every voice of an
// engine must be destroyed before its last Release, so that nothing of a closed engine reaches
// the output afterwards.
#include "assets/embedded_assets.h"
#include "sound/tick_queue.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <qt_windows.h>

#include <memory>

using quarnel::sound::TickQueue;

namespace {

QString logPath()
{
    return qEnvironmentVariable("QUARNEL_XAUDIO2_LOG");
}

QStringList logged()
{
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

qsizetype releases()
{
    return logged().filter(QRegularExpression(QStringLiteral("^released"))).size();
}

// Plays ticks one by one, each once the queue has answered for the one before, until `count`
// more have started: the first may find the output still opening, or its device gone, and be
// dropped.
void startMore(TickQueue &queue, int count)
{
    const int target = queue.startedCount() + count;
    int asked = queue.startedCount() + queue.droppedCount();
    for (int tries = 0; queue.startedCount() < target && tries < count + 10; ++tries) {
        queue.play();
        ++asked;
        QTRY_COMPARE_WITH_TIMEOUT(queue.startedCount() + queue.droppedCount(), asked, 5000);
    }
    QCOMPARE(queue.startedCount(), target);
}

} // namespace

class TestXAudio2Close : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (logPath().isEmpty())
            QFAIL("needs the recording stand-in: run through tests/sound/with-xaudio2-recorder.sh");
    }

    void init()
    {
        QFile log(logPath());
        QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }

    void cleanup() { SetEnvironmentVariableW(L"QUARNEL_XAUDIO2_LOST_AT_START", nullptr); }

    void nothingOfAClosedEngineReachesTheOutput_data()
    {
        QTest::addColumn<int>("lostAtStart"); // 0: never
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("closed for good")
            << 0
            << QStringList{QStringLiteral("created"), QStringLiteral("released while sounding")};
        // The next tick finds the device gone and is dropped; the one after opens a new engine,
        // and the old one is let go with the three ticks it still held.
        QTest::newRow("device lost, opened anew")
            << 3
            << QStringList{QStringLiteral("created"), QStringLiteral("lost"),
                           QStringLiteral("released while sounding"), QStringLiteral("created"),
                           QStringLiteral("released while sounding")};
    }

    void nothingOfAClosedEngineReachesTheOutput()
    {
        QFETCH(int, lostAtStart);
        QFETCH(QStringList, expected);

        // Read by each engine as it is made: the first one alone loses its device.
        if (lostAtStart > 0)
            SetEnvironmentVariableW(
                L"QUARNEL_XAUDIO2_LOST_AT_START",
                reinterpret_cast<LPCWSTR>(QString::number(lostAtStart).utf16()));
        std::unique_ptr<TickQueue> queue =
            quarnel::sound::createTickSound(quarnel::assetPath(quarnel::Asset::TickSound));
        queue->getReady();
        startMore(*queue, 3);
        SetEnvironmentVariableW(L"QUARNEL_XAUDIO2_LOST_AT_START", nullptr);
        if (!QTest::currentTestFailed())
            startMore(*queue, 3);
        if (QTest::currentTestFailed())
            return;

        // A tick lasts 387 ms: the last ones started still sound.
        queue.reset();
        const qsizetype engines = expected.filter(QStringLiteral("created")).size();
        QTRY_COMPARE_WITH_TIMEOUT(releases(), engines, 5000);
        const QStringList log = logged();
        QVERIFY2(log == expected, qPrintable(QStringLiteral("the engines recorded: ") +
                                             log.join(QStringLiteral("; "))));
    }
};

QTEST_GUILESS_MAIN(TestXAudio2Close)
#include "tst_xaudio2_close.moc"
