// The tick with no sound server and no sound card (run through with-alsa-file.sh --no-device):
// a drill's ticks are dropped in silence, ALSA's complaints about the missing card reach
// stderr once rather than with every tick, the failure is told once, and a sound server that
// comes up afterwards plays the next tick.
#include "assets/embedded_assets.h"
#include "sound/tick_queue.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

using quarnel::sound::TickQueue;

namespace {

QStringList soundWarnings;
QtMessageHandler testLog = nullptr;

void countSoundWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && qstrcmp(context.category, "quarnel.sound") == 0)
        soundWarnings.append(text);
    testLog(type, context, text);
}

} // namespace

class TickNoDeviceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aMissingCardIsToldOnceAndALaterServerIsHeard();

private:
    // Lines libasound has written to stderr so far.
    int alsaComplaints();
    void playAndSettle(TickQueue &queue);

    QTemporaryFile m_stderr;
    int m_savedStderr = -1;
    QProcess m_server;
};

void TickNoDeviceTest::initTestCase()
{
    if (!qEnvironmentVariable("PULSE_SERVER").startsWith(QStringLiteral("unix:")) ||
        !QFile::exists(qEnvironmentVariable("HOME") + QStringLiteral("/.asoundrc")))
        QFAIL("needs a machine without sound: run through tests/audio/with-alsa-file.sh "
              "--no-device");
    // libasound writes straight to file descriptor 2; the test's own log goes to stdout.
    QVERIFY(m_stderr.open());
    std::fflush(stderr);
    m_savedStderr = dup(STDERR_FILENO);
    QVERIFY(dup2(m_stderr.handle(), STDERR_FILENO) >= 0);
    testLog = qInstallMessageHandler(countSoundWarnings);
}

void TickNoDeviceTest::cleanupTestCase()
{
    qInstallMessageHandler(testLog);
    if (m_savedStderr >= 0) {
        std::fflush(stderr);
        dup2(m_savedStderr, STDERR_FILENO);
        close(m_savedStderr);
    }
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
}

int TickNoDeviceTest::alsaComplaints()
{
    std::fflush(stderr);
    QFile file(m_stderr.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(file.readAll().count("ALSA lib"));
}

void TickNoDeviceTest::playAndSettle(TickQueue &queue)
{
    const int before = queue.startedCount() + queue.droppedCount();
    queue.play();
    QTRY_COMPARE_WITH_TIMEOUT(queue.startedCount() + queue.droppedCount(), before + 1, 5000);
}

void TickNoDeviceTest::aMissingCardIsToldOnceAndALaterServerIsHeard()
{
    std::unique_ptr<TickQueue> queue =
        quarnel::sound::createTickSound(quarnel::assetPath(quarnel::Asset::TickSound));
    queue->getReady();
    QTest::qWait(1000);

    // The first tick finds the card missing.
    playAndSettle(*queue);
    const int complaints = alsaComplaints();
    QVERIFY2(complaints > 0, "ALSA's default device was not tried");
    // A drill's further ticks, a problem every 300 ms.
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(300);
        playAndSettle(*queue);
    }
    QCOMPARE(queue->startedCount(), 0);
    QCOMPARE(alsaComplaints(), complaints);
    QCOMPARE(soundWarnings.filter(QStringLiteral("ALSA")).size(), 1);

    // A PulseAudio server comes up on the socket the program was told of.
    const QString socket = qEnvironmentVariable("PULSE_SERVER").mid(5);
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"),
                    QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--load=module-null-sink sink_name=quarnel_null"),
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 "
                                   "socket=") +
                        socket});
    QVERIFY(m_server.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000));
    // The next tick connects and plays.
    for (int i = 0; i < 20 && queue->startedCount() == 0; ++i) {
        playAndSettle(*queue);
        QTest::qWait(300);
    }
    QCOMPARE(queue->startedCount(), 1);
    QCOMPARE(alsaComplaints(), complaints);
}

QTEST_GUILESS_MAIN(TickNoDeviceTest)
#include "tst_tick_no_device.moc"
