// The tick sound without a sound card: reading the WAV image and staying silent
// (not crashing, not blocking) when there is no audio output. What reaches a real sound
// server, overlapping plays among it, is tested in tests/audio.
#include "ui/tick_player.h"
#include "ui/wav_sound.h"
#ifdef QUARNEL_TEST_PULSE_PLAYER
#include "ui/pulse_tick_player.h"
#endif

#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using quarnel::ui::readWav;
using quarnel::ui::TickPlayer;

namespace {

// RIFF fields are little-endian whatever the host's byte order; qToLittleEndian writes the four
// bytes into the zeroed buffer.
QByteArray le32(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le16(std::uint16_t value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The size field counts the body without its pad byte. For example, "LIST" with body "abc" gives
// size 3 and 4 + 4 + 3 + 1 = 12 bytes, so a reader that skips chunks must add the pad itself.
QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray bytes = QByteArray(id) + le32(static_cast<std::uint32_t>(body.size())) + body;
    if (body.size() % 2)
        bytes.append('\0');
    return bytes;
}

// The PCM fmt layout: tag, channels, rate, byte rate and block align are derived here. For 1
// channel of 16 bits at 22050 Hz, block = 2 and byte rate = 44100.
QByteArray fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                   std::uint16_t bits)
{
    const auto block = static_cast<std::uint16_t>(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(bits);
}

QByteArray riff(const QByteArray &chunks)
{
    // The RIFF size is the file length less the eight bytes of "RIFF" and the size itself, which
    // is why it counts "WAVE" (4) plus the chunks.
    return "RIFF" + le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

// The cast to uint16 keeps the two's-complement bit pattern, so -32768 is written as the bytes 00
// 80.
QByteArray samples(std::initializer_list<std::int16_t> values)
{
    QByteArray bytes;
    for (const std::int16_t value : values)
        bytes += le16(static_cast<std::uint16_t>(value));
    return bytes;
}

// A short 250 Hz tone in the tick's own format.
QByteArray toneWav(int count)
{
    QByteArray data;
    for (int i = 0; i < count; ++i) {
        // Amplitude 8000 of 32767, sampled at the same 22050 Hz that the fmt chunk below declares.
        const double value = 8000.0 * std::sin(2.0 * std::numbers::pi * 250.0 * i / 22050.0);
        data += le16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value))));
    }
    return riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)) + chunk("data", data));
}

} // namespace

class TickPlayerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsWav_data();
    void readsWav();
    void playWithoutAudioOutputIsSilent();
#ifdef QUARNEL_TEST_PULSE_PLAYER
    void pulsePlayerWithoutServerIsSilent();
#endif
};

void TickPlayerTest::initTestCase()
{
    // No sound server, whatever the machine running the test has.
    qputenv("PULSE_SERVER", "unix:/nonexistent/quarnel-test-no-sound");
}

void TickPlayerTest::readsWav_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QByteArray>("data");

    const QByteArray fmt = chunk("fmt ", fmtBody(1, 1, 22050, 16));
    // Eight bytes in all: four mono frames, or two frames in the stereo row.
    const QByteArray pcm = samples({1, -2, 300, -32768});
    QTest::newRow("mono 16-bit") << riff(fmt + chunk("data", pcm)) << true << 1 << 22050 << pcm;
    QTest::newRow("stereo") << riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", pcm))
                            << true << 2 << 44100 << pcm;
    // The three-byte LIST body is padded to four, so "data" is reached only if the reader skips
    // the pad as well.
    QTest::newRow("other chunks skipped, odd ones padded")
        << riff(fmt + chunk("LIST", "abc") + chunk("data", pcm)) << true << 1 << 22050 << pcm;
    // Nine data bytes with a two-byte block; the expected samples are the first eight bytes, with
    // the lone "x" dropped.
    QTest::newRow("half a frame dropped")
        << riff(fmt + chunk("data", pcm + "x")) << true << 1 << 22050 << pcm;
    QTest::newRow("8-bit") << riff(chunk("fmt ", fmtBody(1, 1, 22050, 8)) + chunk("data", pcm))
                           << false << 0 << 0 << QByteArray();
    QTest::newRow("float") << riff(chunk("fmt ", fmtBody(3, 1, 22050, 32)) + chunk("data", pcm))
                           << false << 0 << 0 << QByteArray();
    QTest::newRow("data before fmt")
        << riff(chunk("data", pcm) + fmt) << false << 0 << 0 << QByteArray();
    QTest::newRow("no data") << riff(fmt) << false << 0 << 0 << QByteArray();
    // Cutting two bytes from the end leaves the data size field still saying 8 with only 6 bytes
    // present.
    QTest::newRow("data longer than the file")
        << riff(fmt + chunk("data", pcm)).chopped(2) << false << 0 << 0 << QByteArray();
    // Twelve bytes keep tag, channels, rate and byte rate but lose block align and bits.
    QTest::newRow("fmt too short")
        << riff(chunk("fmt ", fmtBody(1, 1, 22050, 16).first(12)) + chunk("data", pcm)) << false
        << 0 << 0 << QByteArray();
    // Only the first four bytes differ from a valid file, so the rejection can come from the magic
    // alone.
    QTest::newRow("not RIFF") << QByteArray("RIFX").append(riff(fmt).sliced(4)) << false << 0 << 0
                              << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << 0 << 0 << QByteArray();
}

// The remaining columns are checked only when a sound was read; invalid rows carry zeros that are
// never compared.
void TickPlayerTest::readsWav()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, valid);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(QByteArray, data);

    const auto sound = readWav(file);
    QCOMPARE(sound.has_value(), valid);
    if (!sound)
        return;
    QCOMPARE(sound->channels, channels);
    QCOMPARE(sound->sampleRate, rate);
    QCOMPARE(sound->samples, data);
}

void TickPlayerTest::playWithoutAudioOutputIsSilent()
{
    // 2205 samples at 22050 Hz is 100 ms, so the five plays overlap; the test passes as long as
    // construction and plays return.
    TickPlayer player(toneWav(2205));
    for (int i = 0; i < 5; ++i)
        player.play();

    TickPlayer unreadable(QByteArrayView("not a wav"));
    unreadable.play();
}

#ifdef QUARNEL_TEST_PULSE_PLAYER
void TickPlayerTest::pulsePlayerWithoutServerIsSilent()
{
    using quarnel::ui::PulseTickPlayer;
    PulseTickPlayer player(toneWav(2205));
    QSignalSpy failures(&player, &PulseTickPlayer::failed);
    player.play();
    // The failure is reported through a signal some time after play() returns, so QTRY_COMPARE
    // keeps the event loop running until the count is reached or it times out.
    QTRY_COMPARE(failures.size(), 1);
    QVERIFY(!player.isReady());
    // Each play tries again, since a server may have come up in the meantime.
    player.play();
    QTRY_COMPARE(failures.size(), 2);

    // A sound it cannot read is never sent anywhere.
    PulseTickPlayer unreadable(QByteArrayView("not a wav"));
    QSignalSpy nothing(&unreadable, &PulseTickPlayer::failed);
    unreadable.play();
    // Fifty milliseconds of event processing give a late `failed` a chance to be counted before
    // the count is checked.
    QTest::qWait(50);
    QCOMPARE(nothing.size(), 0);
}
#endif

// The test needs no widgets, so a QCoreApplication-based main is enough to drive its signals.
QTEST_GUILESS_MAIN(TickPlayerTest)
#include "tst_tick_player.moc"
