// The tick with no sound server and no sound card (run through with-alsa-file.sh --no-device):
// a drill's ticks are dropped in silence, ALSA's complaints about the missing card reach
// stderr once rather than with every tick, the failure is told once, and what comes up
// afterwards plays a later tick: a sound server with the next tick, a sound card once the
// card's back-off, shortened here, has passed.
#include "assets/embedded_assets.h"
#include "sound/canberra_tick_output.h"
#include "sound/tick_file.h"
#include "sound/tick_queue.h"
#include "tests/support/sound_warnings.h"

#include <tick_recording.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <unistd.h>

using quarnel::sound::TickQueue;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts `contents` in place of `path` whole, as a reader that may look at any moment needs.
bool publish(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() &&
           file.commit();
}

enum class Appears { Server, Card };

} // namespace

class TickNoDeviceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void aMissingCardIsToldOnceAndWhatAppearsLaterIsHeard_data();
    void aMissingCardIsToldOnceAndWhatAppearsLaterIsHeard();

private:
    // Lines libasound has written to stderr so far.
    int alsaComplaints();
    void playAndSettle(TickQueue &queue);
    void startServer();

    QTemporaryFile m_stderr;
    int m_savedStderr = -1;
    QString m_asoundrc;
    QByteArray m_noCard;
    QProcess m_server;
};

void TickNoDeviceTest::initTestCase()
{
    m_asoundrc = qEnvironmentVariable("HOME") + QStringLiteral("/.asoundrc");
    if (!qEnvironmentVariable("PULSE_SERVER").startsWith(QStringLiteral("unix:")) ||
        qEnvironmentVariableIsEmpty("QUARNEL_ALSA_CARD") || !QFile::exists(m_asoundrc))
        QFAIL("needs a machine without sound: run through tests/audio/with-alsa-file.sh "
              "--no-device");
    m_noCard = readAll(m_asoundrc);
    // libasound writes straight to file descriptor 2; the test's own log goes to stdout.
    QVERIFY(m_stderr.open());
    std::fflush(stderr);
    m_savedStderr = dup(STDERR_FILENO);
    QVERIFY(dup2(m_stderr.handle(), STDERR_FILENO) >= 0);
}

void TickNoDeviceTest::cleanup()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    QVERIFY(publish(m_asoundrc, m_noCard));
    QFile::remove(qEnvironmentVariable("QUARNEL_ALSA_OUT"));
}

void TickNoDeviceTest::cleanupTestCase()
{
    if (m_savedStderr >= 0) {
        std::fflush(stderr);
        dup2(m_savedStderr, STDERR_FILENO);
        close(m_savedStderr);
    }
}

int TickNoDeviceTest::alsaComplaints()
{
    std::fflush(stderr);
    return static_cast<int>(readAll(m_stderr.fileName()).count("ALSA lib"));
}

void TickNoDeviceTest::playAndSettle(TickQueue &queue)
{
    const int before = queue.startedCount() + queue.droppedCount();
    queue.play();
    QTRY_COMPARE_WITH_TIMEOUT(queue.startedCount() + queue.droppedCount(), before + 1, 5000);
}

// A PulseAudio server comes up on the socket the program was told of.
void TickNoDeviceTest::startServer()
{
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
}

void TickNoDeviceTest::aMissingCardIsToldOnceAndWhatAppearsLaterIsHeard_data()
{
    QTest::addColumn<Appears>("appears");
    QTest::addColumn<int>("retryAlsaAfterMs");
    // The server is found while the card is still left alone.
    QTest::newRow("a sound server comes up") << Appears::Server << 60000;
    QTest::newRow("a sound card is plugged in") << Appears::Card << 5000;
}

void TickNoDeviceTest::aMissingCardIsToldOnceAndWhatAppearsLaterIsHeard()
{
    QFETCH(Appears, appears);
    QFETCH(int, retryAlsaAfterMs);
    const QByteArray tick =
        quarnel::sound::embeddedTickFile(quarnel::assetPath(quarnel::Asset::TickSound));
    const quarnel::test::SoundWarnings warnings;
    const int complaintsBefore = alsaComplaints();
    TickQueue queue(
        quarnel::sound::createCanberraOutput(tick, std::chrono::milliseconds(retryAlsaAfterMs)));
    queue.getReady();
    QTest::qWait(1000);

    // The first tick finds the card missing.
    QElapsedTimer sinceTheCardFailed;
    sinceTheCardFailed.start();
    playAndSettle(queue);
    const int complaints = alsaComplaints();
    QVERIFY2(complaints > complaintsBefore, "ALSA's default device was not tried");
    // A drill's further ticks, a problem every 300 ms.
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(300);
        playAndSettle(queue);
    }
    QVERIFY2(sinceTheCardFailed.elapsed() < retryAlsaAfterMs,
             "the ticks took longer than the card is left alone");
    QCOMPARE(queue.startedCount(), 0);
    QCOMPARE(alsaComplaints(), complaints);
    QCOMPARE(warnings.list().filter(QStringLiteral("ALSA")).size(), 1);

    if (appears == Appears::Server)
        startServer();
    else
        QVERIFY(publish(m_asoundrc, readAll(qEnvironmentVariable("QUARNEL_ALSA_CARD"))));
    for (int i = 0; i < 40 && queue.startedCount() == 0; ++i) {
        playAndSettle(queue);
        QTest::qWait(300);
    }
    QCOMPARE(queue.startedCount(), 1);
    if (appears == Appears::Server) {
        QCOMPARE(alsaComplaints(), complaints);
    } else {
        QCOMPARE_GE(sinceTheCardFailed.elapsed(), retryAlsaAfterMs);
        // Every sample of the tick, as 16-bit samples.
        const auto bytes =
            static_cast<qint64>(2 * quarnel::test::wavSamples(tick.toStdString()).size());
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(qEnvironmentVariable("QUARNEL_ALSA_OUT")).size(), bytes,
                                  5000);
    }
}

QTEST_GUILESS_MAIN(TickNoDeviceTest)
#include "tst_tick_no_device.moc"
