// The picture boxes show their pictures at the screen's own pixels: on a screen of two device
// pixels per pixel (run again with QT_SCALE_FACTOR=2) each box chooses the picture drawn at
// twice the size and shows it one device pixel to one, in a box of unchanged size.
#include "ui/picture_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// How far the box's picture lies from `frame` as the box should show it: at its own size from
// the top-left corner, or stretched smoothly over the whole box.
int differenceFromFrame(const QImage &shown, const QImage &frame, PictureFit fit)
{
    if (fit == PictureFit::OwnSize) {
        const QRect visible = shown.rect().intersected(frame.rect());
        return largestChannelDifference(shown.copy(visible), frame.copy(visible));
    }
    return largestChannelDifference(
        shown, frame.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Exact at its own size; stretched, within 20 levels of QImage's area-averaging scaler (13
// measured at 1x, 11 at 2x; two different frames lie over 100 apart somewhere).
int allowedDifference(PictureFit fit)
{
    return fit == PictureFit::Stretch ? 20 : 0;
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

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
    void unreadablePictureLeavesTheBackground_data();
    void unreadablePictureLeavesTheBackground();
    void animationLoopsAtTheFilesPaceRepaintingEachFrame_data();
    void animationLoopsAtTheFilesPaceRepaintingEachFrame();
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
        // Beside the picture, the box shows its background.
        const QColor background = box.palette().color(box.backgroundRole());
        int besides = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = picture.width(); x < shown.width(); ++x)
                besides += shown.pixelColor(x, y) == background ? 0 : 1;
        QCOMPARE(besides, 0);
    }
    const int difference = differenceFromFrame(shown, picture, fit);
    QVERIFY2(difference <= allowedDifference(fit), qPrintable(QString::number(difference)));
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

void PictureBoxTest::unreadablePictureLeavesTheBackground_data()
{
    QTest::addColumn<PictureFit>("fit");

    QTest::newRow("at its own size") << PictureFit::OwnSize;
    QTest::newRow("stretched") << PictureFit::Stretch;
}

void PictureBoxTest::unreadablePictureLeavesTheBackground()
{
    QFETCH(PictureFit, fit);

    PictureBox box(QStringLiteral(":/assets/no_such_picture.gif"), fit, {40, 30});
    QVERIFY(!box.hasPicture());
    // Drawn over something else: the box paints its background itself, whatever lies behind it.
    QImage shown(box.size(), QImage::Format_RGB32);
    shown.fill(Qt::magenta);
    box.render(&shown, {}, {}, QWidget::RenderFlags());
    const QColor background = box.palette().color(box.backgroundRole());
    QVERIFY(background != QColor(Qt::magenta));
    QCOMPARE(shown.pixelColor(0, 0), background);
    QCOMPARE(shown.pixelColor(shown.width() - 1, shown.height() - 1), background);
}

// Each box repaints itself as its animation moves on, at the pace the file sets, frame after
// frame and round again; whatever it paints is the frame it is at.
void PictureBoxTest::animationLoopsAtTheFilesPaceRepaintingEachFrame_data()
{
    QTest::addColumn<PictureFit>("fit");

    QTest::newRow("banner stretched") << PictureFit::Stretch;
    QTest::newRow("banner cut off") << PictureFit::OwnSize;
}

void PictureBoxTest::animationLoopsAtTheFilesPaceRepaintingEachFrame()
{
    QFETCH(PictureFit, fit);

    PictureBox box(QStringLiteral(":/assets/banner.gif"), fit, {443, 61});
    PaintCounter paints;
    box.installEventFilter(&paints);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The file's frames, each with its delay.
    QImageReader reader(box.shownPath());
    std::vector<QImage> expectedFrames;
    std::vector<int> delays;
    QImage image;
    while (reader.read(&image)) {
        expectedFrames.push_back(image.convertToFormat(QImage::Format_RGB32));
        delays.push_back(reader.nextImageDelay());
    }
    const int frames = box.frameCount();
    QVERIFY(frames > 1);
    QCOMPARE(expectedFrames.size(), std::size_t(frames));

    // Timed from one change of frame to another: one whole loop and a few frames more.
    int last = box.currentFrame();
    QVERIFY(QTest::qWaitFor([&] { return box.currentFrame() != last; }, 2000));
    QElapsedTimer elapsed;
    elapsed.start();
    const int changes = frames + 4;
    qint64 expected = 0;
    for (int change = 0; change < changes; ++change) {
        last = box.currentFrame();
        expected += delays[static_cast<std::size_t>(last)];
        const int paintsBefore = paints.count;
        QVERIFY(QTest::qWaitFor([&] { return box.currentFrame() != last; }, 2000));
        const int frame = box.currentFrame();
        QCOMPARE(frame, (last + 1) % frames);
        QVERIFY2(QTest::qWaitFor([&] { return paints.count > paintsBefore; }, 1000),
                 qPrintable(QStringLiteral("frame %1 never painted").arg(frame)));

        const QImage grabbed = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int difference =
            differenceFromFrame(grabbed, expectedFrames[static_cast<std::size_t>(frame)], fit);
        QVERIFY2(difference <= allowedDifference(fit),
                 qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(difference)));
    }
    // Never early; late by up to three times on a busy machine.
    QVERIFY2(elapsed.elapsed() >= expected * 9 / 10 && elapsed.elapsed() <= expected * 3,
             qPrintable(QStringLiteral("%1 frames in %2 ms, not about %3 ms")
                            .arg(changes)
                            .arg(elapsed.elapsed())
                            .arg(expected)));
}

QTEST_MAIN(PictureBoxTest)
#include "tst_picture_box.moc"
