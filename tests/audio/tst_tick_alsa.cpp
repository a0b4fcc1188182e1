// The tick with no sound server (run through with-alsa-file.sh): libcanberra's ALSA backend
// plays it on the default device, here a file. The drill's first tick, right after the window
// shows, and a second one are written whole, sample for sample, and nothing else is.
#include "app/drill_binding.h"
#include "assets/embedded_assets.h"
#include "engine/random_source.h"
#include "ui/main_window.h"

#include <tick_recording.h>

#include <QComboBox>
#include <QFile>
#include <QTest>

#include <cstdint>
#include <memory>
#include <vector>

using quarnel::RandomSource;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The tick as 16-bit samples, and what the device got as the same.
std::vector<std::int16_t> tickSamples()
{
    QFile file(quarnel::assetPath(quarnel::Asset::TickSound));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::int16_t> samples;
    for (const double sample : quarnel::test::wavSamples(file.readAll().toStdString()))
        samples.push_back(static_cast<std::int16_t>(sample));
    return samples;
}

std::vector<std::int16_t> written(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                    static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    }
    return samples;
}

} // namespace

class TickAlsaTest : public QObject
{
    Q_OBJECT

private slots:
    void eachProblemsTickIsWrittenToTheDefaultDevice();
};

void TickAlsaTest::eachProblemsTickIsWrittenToTheDefaultDevice()
{
    const QString out = qEnvironmentVariable("QUARNEL_ALSA_OUT");
    if (out.isEmpty())
        QFAIL("needs ALSA's default device as a file: run through tests/audio/with-alsa-file.sh");
    const std::vector<std::int16_t> tick = tickSamples();
    QCOMPARE(tick.size(), std::size_t{8544});

    RandomSource numbers;
    numbers.seedRandom(7);
    quarnel::DrillBinding bound(numbers);
    quarnel::ui::MainWindow &window = bound.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QComboBox *>(u("组合框_时间"))->setCurrentIndex(11); // 不计时
    QWidget *start = window.findChild<QWidget *>(u("按钮_20以内分"));
    // A pupil's first Start, the pointer having come to it first.
    QTest::mouseMove(start);
    QTest::qWait(1000);
    QTest::mouseClick(start, Qt::LeftButton);
    // The second after the first has ended: each opening of the device appends on its own.
    QTest::qWait(800);
    QTest::mouseClick(start, Qt::LeftButton);

    std::vector<std::int16_t> expected = tick;
    expected.insert(expected.end(), tick.begin(), tick.end());
    QTRY_COMPARE_WITH_TIMEOUT(written(out).size(), expected.size(), 5000);
    QTest::qWait(500); // nothing more comes
    QVERIFY2(written(out) == expected, "the device got something other than two whole ticks");
}

QTEST_MAIN(TickAlsaTest)
#include "tst_tick_alsa.moc"
