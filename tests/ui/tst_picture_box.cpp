// The picture boxes show their pictures at the screen's own pixels: on a screen of two device
// pixels per pixel (run again with QT_SCALE_FACTOR=2) each box chooses the picture drawn at
// twice the size and shows it one device pixel to one, in a box of unchanged size.
#include "ui/picture_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMovie>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using quarnel::ui::PictureBox;
using quarnel::ui::PictureFit;

Q_DECLARE_METATYPE(quarnel::ui::PictureFit)

namespace {

QImage firstFrame(const QString &path)
{
    return QImageReader(path).read().convertToFormat(QImage::Format_RGB32);
}

int largestChannelDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

bool isGrey(QRgb colour)
{
    return qRed(colour) == qGreen(colour) && qGreen(colour) == qBlue(colour) &&
           qRed(colour) >= 64 && qRed(colour) <= 192;
}

} // namespace

class PictureBoxTest final : public QObject
{
    Q_OBJECT

private slots:
    void showsThePictureForTheScreen_data();
    void showsThePictureForTheScreen();
    void diagramLinesStayOnePixelWide();
    void stretchedBannerShowsEveryFrameAgainAndAgain();
};

void PictureBoxTest::showsThePictureForTheScreen_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<PictureFit>("fit");
    QTest::addColumn<QSize>("boxSize");

    // As the two windows place them.
    QTest::newRow("split diagram")
        << QStringLiteral(":/assets/split_diagram.gif") << PictureFit::OwnSize << QSize(432, 240);
    QTest::newRow("banner cut off")
        << QStringLiteral(":/assets/banner.gif") << PictureFit::OwnSize << QSize(443, 61);
    QTest::newRow("banner stretched")
        << QStringLiteral(":/assets/banner.gif") << PictureFit::Stretch << QSize(443, 61);
}

void PictureBoxTest::showsThePictureForTheScreen()
{
    QFETCH(QString, path);
    QFETCH(PictureFit, fit);
    QFETCH(QSize, boxSize);

    const qreal ratio = qApp->devicePixelRatio();
    const bool doubleSize = ratio > 1;
    PictureBox box(path, fit, boxSize);
    QVERIFY(box.hasPicture());
    QCOMPARE(box.size(), boxSize);
    QCOMPARE(box.pictureScale(), doubleSize ? 2.0 : 1.0);
    const QString chosen =
        doubleSize ? QString(path).replace(QStringLiteral(".gif"), QStringLiteral("@2x.gif"))
                   : path;
    QCOMPARE(box.shownPath(), chosen);

    // The first frame shows until the event loop runs.
    const QImage picture = firstFrame(chosen);
    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), boxSize * ratio);
    if (fit == PictureFit::OwnSize) {
        const QRect visible = QRect(QPoint(0, 0), shown.size()).intersected(picture.rect());
        QCOMPARE(shown.copy(visible), picture.copy(visible));
        return;
    }
    // Stretched with QPainter's smooth transform: within 20 levels of QImage's area-averaging
    // scaler (13 measured at 1x, 11 at 2x; two different frames lie over 100 apart somewhere).
    const QImage smooth =
        picture.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int difference = largestChannelDifference(shown, smooth);
    QVERIFY2(difference <= 20, qPrintable(QString::number(difference)));
}

void PictureBoxTest::diagramLinesStayOnePixelWide()
{
    const auto ratio = static_cast<int>(qApp->devicePixelRatio());
    PictureBox box(QStringLiteral(":/assets/split_diagram.gif"), PictureFit::OwnSize, {432, 240});
    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grey line along the top, then white, one pixel of the layout each.
    const int x = 50 * ratio;
    for (int y = 0; y < ratio; ++y)
        QVERIFY2(isGrey(shown.pixel(x, y)), qPrintable(QString::number(y)));
    for (int y = ratio; y < 2 * ratio; ++y)
        QCOMPARE(shown.pixel(x, y), qRgb(255, 255, 255));
}

// The stretched banner's frames are scaled once and kept: every frame, the first time it shows
// and when it comes round again, is the frame as it stands in the file, smoothly stretched.
void PictureBoxTest::stretchedBannerShowsEveryFrameAgainAndAgain()
{
    const QString path = QStringLiteral(":/assets/banner.gif");
    const QSize boxSize(443, 61);
    PictureBox box(path, PictureFit::Stretch, boxSize);
    box.show();
    QMovie reference(box.shownPath());
    QVERIFY(reference.isValid());
    const int frames = box.frameCount();
    QVERIFY(frames > 1);

    // One whole loop and a few frames more.
    int shown = 0;
    int last = -1;
    QElapsedTimer elapsed;
    elapsed.start();
    while (shown < frames + 4 && elapsed.elapsed() < 30000) {
        QVERIFY(QTest::qWaitFor([&] { return box.currentFrame() != last; }, 2000));
        last = box.currentFrame();
        const QImage grabbed = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(reference.jumpToFrame(last));
        const QImage smooth =
            reference.currentImage()
                .convertToFormat(QImage::Format_RGB32)
                .scaled(grabbed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int difference = largestChannelDifference(grabbed, smooth);
        QVERIFY2(difference <= 20,
                 qPrintable(QStringLiteral("frame %1: %2").arg(last).arg(difference)));
        ++shown;
    }
    QCOMPARE(shown, frames + 4);
}

QTEST_MAIN(PictureBoxTest)
#include "tst_picture_box.moc"
