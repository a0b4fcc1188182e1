// The area-averaging scaler the stretched picture box keeps its pixels with: its averages,
// its closeness to Qt's own smooth scaling, and above all that rescaling only the target
// pixels a changed source part maps to gives exactly what a whole rescale gives.
#include "assets/embedded_assets.h"
#include "ui/area_scaler.h"

#include <QImage>
#include <QImageReader>
#include <QList>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <random>

using quarnel::Asset;
using quarnel::assetPath;
using quarnel::ui::AreaScaler;
using quarnel::ui::differingRect;

namespace {

// Both sides shrink by less than two to one (450 to 443 across, 70 to 61 down), so almost every
// target pixel straddles two source pixels in each direction; several tests share these two sizes.
constexpr QSize bannerSize{450, 70};
constexpr QSize bannerBoxSize{443, 61};

// Fills the image in row-major order from the list, so the list must hold exactly width × height
// entries.
QImage pixelsOf(QImage::Format format, QSize size, const QList<QRgb> &pixels)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, pixels.at(y * size.width() + x));
    return image;
}

// Each level becomes one opaque grey pixel, read in row-major order.
QImage grey(QSize size, const QList<int> &levels)
{
    QList<QRgb> pixels;
    for (const int level : levels)
        pixels << qRgb(level, level, level);
    return pixelsOf(QImage::Format_RGB32, size, pixels);
}

// Random colours and alpha, every pixel unlike its neighbours: the hardest case for the
// fixed-point sums.
QImage noise(QSize size, QImage::Format format)
{
    // The fixed seed makes every call give the same pixels for the same size.
    std::minstd_rand numbers(7);
    // Drawn as straight ARGB32 first, so every random word is a valid pixel; the conversion below
    // then yields premultiplied values whose colours never exceed their alpha.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = static_cast<QRgb>(numbers()) ^ (static_cast<QRgb>(numbers()) << 16);
    }
    return image.convertToFormat(format);
}

// Walks the size of `a`, so `b` must be at least as large; gives 0 only when every channel of
// every pixel matches.
int largestChannelDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                          std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// Reads frames until the reader fails; an unreadable asset gives an empty list, which the
// frame-count check later catches.
QList<QImage> bannerFrames()
{
    QImageReader reader(assetPath(Asset::BannerPicture));
    QList<QImage> frames;
    for (QImage frame; reader.read(&frame);)
        frames.append(frame);
    return frames;
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without it.
class AreaScalerTest : public QObject
{
    Q_OBJECT

private slots:
    void averagesWorkedByHand_data();
    void averagesWorkedByHand();
    void wholeRescales_data();
    void wholeRescales();
    void partialUpdatesFollowTheBannerExactly();
    void oneChangedSourcePixel_data();
    void oneChangedSourcePixel();
    void differingRectangles_data();
    void differingRectangles();
};

void AreaScalerTest::averagesWorkedByHand_data()
{
    // The expected image's format also picks the format the scaler writes, so these rows check the
    // output conversion too.
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QSize>("targetSize");
    QTest::addColumn<QImage>("expected");

    // Each target pixel covers 1.5 source pixels: a whole one and half of the middle one.
    QTest::newRow("three to two") << grey({3, 1}, {0, 90, 180}) << QSize(2, 1)
                                  << grey({2, 1}, {30, 150});
    // The middle target pixel covers the last third of one source pixel and the first of
    // the next.
    QTest::newRow("two to three") << grey({2, 1}, {0, 240}) << QSize(3, 1)
                                  << grey({3, 1}, {0, 120, 240});
    // Each target pixel is a column's average: (0+30)/2 = 15, (60+90)/2 = 75, and (120+255)/2 =
    // 187.5, which rounds up to 188.
    QTest::newRow("two rows to one")
        << grey({3, 2}, {0, 60, 120, 30, 90, 255}) << QSize(3, 1) << grey({3, 1}, {15, 75, 188});
    // (0 + 255 × 3) / 4 = 191.25, which rounds to 191.
    QTest::newRow("a square to one pixel")
        << grey({2, 2}, {0, 255, 255, 255}) << QSize(1, 1) << grey({1, 1}, {191});
    // Averaged premultiplied, the transparent pixel only thins the red; averaged straight,
    // its hidden green would show.
    QTest::newRow("transparent beside opaque")
        << pixelsOf(QImage::Format_ARGB32, {2, 1}, {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 0)})
        << QSize(1, 1)
        << pixelsOf(QImage::Format_ARGB32_Premultiplied, {1, 1}, {qRgba(128, 0, 0, 128)});
    // Averaging (10,20,30) with (110,220,50) gives (60,120,40), so an indexed source must be read
    // through its colour table.
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(110, 220, 50)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    QTest::newRow("indexed colours")
        << indexed << QSize(1, 1)
        << pixelsOf(QImage::Format_ARGB32_Premultiplied, {1, 1}, {qRgb(60, 120, 40)});
}

void AreaScalerTest::averagesWorkedByHand()
{
    QFETCH(QImage, source);
    QFETCH(QSize, targetSize);
    QFETCH(QImage, expected);

    // The scaler is built from the two sizes only; the image comes at scaling time, so one scaler
    // serves every source of that size.
    const AreaScaler scaler(source.size(), targetSize);
    QCOMPARE(scaler.scaled(source, expected.format()), expected);
}

void AreaScalerTest::wholeRescales_data()
{
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<QSize>("targetSize");
    // How far, in levels of one channel, Qt's smooth scaling of noise may lie from ours; -1
    // where Qt interpolates instead of averaging (it does when scaling up).
    QTest::addColumn<int>("fromQt");

    // The limits are the largest differences measured over many seeds: Qt rounds its
    // weights more coarsely.
    QTest::newRow("the banner into its box") << bannerSize << bannerBoxSize << 2;
    QTest::newRow("the same size") << QSize(5, 4) << QSize(5, 4) << 0;
    QTest::newRow("halves") << QSize(40, 30) << QSize(20, 15) << 1;
    QTest::newRow("a third by a seventh") << QSize(30, 70) << QSize(10, 10) << 1;
    QTest::newRow("to one pixel") << QSize(9, 7) << QSize(1, 1) << 1;
    QTest::newRow("one pixel wide") << QSize(1, 9) << QSize(1, 4) << 1;
    QTest::newRow("up") << QSize(3, 2) << QSize(7, 5) << -1;
    QTest::newRow("up one way, down the other") << QSize(7, 3) << QSize(3, 7) << -1;
}

void AreaScalerTest::wholeRescales()
{
    QFETCH(QSize, sourceSize);
    QFETCH(QSize, targetSize);
    QFETCH(int, fromQt);

    const AreaScaler scaler(sourceSize, targetSize);
    // The shares of each target pixel add up exactly, so a plain colour stays exactly so.
    for (const QRgb colour : {qRgb(0x3c, 0x7a, 0x15), qRgba(0x40, 0x20, 0x10, 0x80)}) {
        // The second colour has alpha 0x80 and channels below it, so it is a valid premultiplied
        // value.
        QImage plain(sourceSize, QImage::Format_ARGB32_Premultiplied);
        plain.fill(colour);
        QImage expected(targetSize, QImage::Format_ARGB32_Premultiplied);
        expected.fill(colour);
        QCOMPARE(scaler.scaled(plain), expected);
    }

    // Rows scaling up still get the plain-colour check above; only the comparison with Qt is
    // skipped.
    if (fromQt < 0)
        return;
    const QImage source = noise(sourceSize, QImage::Format_ARGB32_Premultiplied);
    // Qt's result is converted so that both images are compared in the same format.
    const QImage byQt = source.scaled(targetSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE_LE(largestChannelDifference(scaler.scaled(source), byQt), fromQt);
}

void AreaScalerTest::partialUpdatesFollowTheBannerExactly()
{
    const QList<QImage> frames = bannerFrames();
    // Nineteen frames are expected, which also fails the test if the asset could not be read.
    QCOMPARE(frames.size(), 19);
    const AreaScaler scaler(bannerSize, bannerBoxSize);
    // The canvas carries over from frame to frame, so an error in one partial update would also
    // spoil every later comparison.
    QImage canvas = scaler.scaled(frames.first(), QImage::Format_RGB32);
    const int canvasArea = bannerBoxSize.width() * bannerBoxSize.height();
    // On round the loop and back to the first frame, as the box plays it.
    for (int i = 1; i <= frames.size(); ++i) {
        const QImage &before = frames.at(i - 1);
        const QImage &frame = frames.at(i % frames.size());
        // The source rectangle that differs, mapped to every target pixel whose average draws on
        // it.
        const QRect changed = scaler.mapRect(differingRect(before, frame));
        QVERIFY2(!changed.isEmpty(), "every frame moves something");
        // Else rescaling only the changed part would save little.
        QVERIFY2(changed.width() * changed.height() * 4 < canvasArea,
                 qPrintable(QStringLiteral("frame %1: %2 x %3")
                                .arg(i)
                                .arg(changed.width())
                                .arg(changed.height())));
        // Only the pixels inside `changed` are rewritten; the rest of the canvas keeps the
        // previous frame's result.
        scaler.scale(frame, canvas, changed);
        QCOMPARE(canvas, scaler.scaled(frame, QImage::Format_RGB32));
    }
}

void AreaScalerTest::oneChangedSourcePixel_data()
{
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<QSize>("targetSize");
    QTest::addColumn<QPoint>("changed");

    // The size pairs cover shrinking, growing, mixed directions and a one-pixel-wide source.
    const struct
    {
        const char *name;
        QSize source;
        QSize target;
    } pairs[] = {
        {"banner", bannerSize, bannerBoxSize},
        {"halves", {40, 30}, {20, 15}},
        {"up", {7, 5}, {17, 12}},
        {"up one way, down the other", {7, 30}, {16, 11}},
        {"one pixel wide", {1, 9}, {1, 4}},
    };
    for (const auto &pair : pairs) {
        const int right = pair.source.width() - 1;
        const int bottom = pair.source.height() - 1;
        // The four corners, the middle, and a pixel in the second row a third of the way across;
        // for a one-pixel-wide source, right is 0, so {0,0} and {right,0} give the same row twice.
        const QPoint places[] = {
            {0, 0},        {right, 0}, {0, bottom}, {right, bottom}, {right / 2, bottom / 2},
            {right / 3, 1}};
        for (const QPoint place : places) {
            QTest::addRow("%s, at %d,%d", pair.name, place.x(), place.y())
                << pair.source << pair.target << place;
        }
    }
}

void AreaScalerTest::oneChangedSourcePixel()
{
    QFETCH(QSize, sourceSize);
    QFETCH(QSize, targetSize);
    QFETCH(QPoint, changed);

    const AreaScaler scaler(sourceSize, targetSize);
    QImage source = noise(sourceSize, QImage::Format_ARGB32);
    QImage canvas = scaler.scaled(source);
    // Inverting every bit changes all four channels of that pixel; since the source is straight
    // ARGB32, any value is a valid pixel.
    source.setPixel(changed, ~source.pixel(changed));
    const QImage whole = scaler.scaled(source);
    // Without this, a change that vanished in the averages would let the partial update pass
    // without doing anything.
    QVERIFY2(whole != canvas, "the change shows");

    // When scaling up, one source pixel maps to several target pixels, so the mapped rectangle can
    // be wider than one.
    scaler.scale(source, canvas, scaler.mapRect(QRect(changed, QSize(1, 1))));
    QCOMPARE(canvas, whole);
}

void AreaScalerTest::differingRectangles_data()
{
    QTest::addColumn<QImage>("before");
    QTest::addColumn<QList<QPoint>>("changes");
    QTest::addColumn<QRect>("expected");

    const QImage colours = noise({6, 4}, QImage::Format_RGB32);
    QTest::newRow("the same") << colours << QList<QPoint>{} << QRect();
    QTest::newRow("the first pixel") << colours << QList<QPoint>{{0, 0}} << QRect(0, 0, 1, 1);
    QTest::newRow("the last pixel") << colours << QList<QPoint>{{5, 3}} << QRect(5, 3, 1, 1);
    // Changes at x 4 and 1 and at y 1 and 2 span x 1..4 and y 1..2, which is QRect(1, 1, 4, 2).
    QTest::newRow("two apart") << colours << QList<QPoint>{{4, 1}, {1, 2}} << QRect(1, 1, 4, 2);
    // (1,2) lies left of (3,0), which is met first in row order, so the left edge must still move
    // after the top row has been found.
    QTest::newRow("left of one found before")
        << colours << QList<QPoint>{{3, 0}, {4, 1}, {1, 2}, {5, 3}} << QRect(1, 0, 5, 4);

    // A one-bit image packs eight pixels to a byte; a change at x 4 is expected to report the
    // whole width of its row.
    QImage bits(10, 3, QImage::Format_Mono);
    bits.fill(0);
    QTest::newRow("packed pixels: whole rows")
        << bits << QList<QPoint>{{4, 1}} << QRect(0, 1, 10, 1);
}

void AreaScalerTest::differingRectangles()
{
    QFETCH(QImage, before);
    QFETCH(QList<QPoint>, changes);
    QFETCH(QRect, expected);

    // A deep copy, so the changes below leave `before` as it was.
    QImage after = before.copy();
    for (const QPoint place : changes) {
        // One-bit pixels are flipped by index; the others get the lowest green bit flipped, the
        // smallest change one channel can show.
        if (after.depth() == 1)
            after.setPixel(place, after.pixelIndex(place) == 0 ? 1u : 0u);
        else
            after.setPixel(place, after.pixel(place) ^ 0x00000100u);
    }
    QCOMPARE(differingRect(before, after), expected);
    // A different format reports the second image's whole rectangle, whatever its pixels.
    QCOMPARE(differingRect(before, after.convertToFormat(QImage::Format_ARGB32)), after.rect());
    // A different size reports the second image's whole rectangle too, even in the row with no
    // changes.
    QCOMPARE(differingRect(before, after.copy(0, 0, 3, 3)), QRect(0, 0, 3, 3));
}

// No widgets are used, so no GUI application is needed.
QTEST_GUILESS_MAIN(AreaScalerTest)
#include "tst_area_scaler.moc"
