// Keeping a still picture as 8-bit indices: what comes back shows exactly the same pixels, and
// a picture it cannot hold that way comes back untouched.
#include "ui/picture_box.h"

#include <QTest>

namespace {

// `count` different colours, one after another along the rows.
QImage withColours(int count, QImage::Format format, QRgb alpha = 0xff000000)
{
    QImage image(37, 29, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int n = (y * image.width() + x) % count;
            // Colours that differ only in their low bits, and some only in alpha.
            image.setPixel(x, y, alpha | static_cast<QRgb>((n % 7) << 16 | n * 3));
        }
    }
    return image;
}

} // namespace

class PictureBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void stillPicturesKeepEveryPixel_data();
    void stillPicturesKeepEveryPixel();
};

void PictureBoxTest::stillPicturesKeepEveryPixel_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<bool>("indexed");

    QTest::newRow("one colour") << withColours(1, QImage::Format_RGB32) << true;
    QTest::newRow("256 colours") << withColours(256, QImage::Format_RGB32) << true;
    QTest::newRow("257 colours") << withColours(257, QImage::Format_RGB32) << false;
    QTest::newRow("a colour for every pixel") << withColours(1073, QImage::Format_RGB32) << false;
    QImage seeThrough = withColours(200, QImage::Format_ARGB32, 0x80000000);
    seeThrough.setPixel(0, 0, 0x00000000);
    seeThrough.setPixel(1, 0, 0x00ffffff);
    QTest::newRow("see-through") << seeThrough << true;
    QTest::newRow("premultiplied, left alone")
        << withColours(3, QImage::Format_ARGB32_Premultiplied) << false;
    QTest::newRow("no picture") << QImage() << false;
}

void PictureBoxTest::stillPicturesKeepEveryPixel()
{
    QFETCH(QImage, picture);
    QFETCH(bool, indexed);

    const QImage kept = quarnel::ui::compactPicture(picture);
    QCOMPARE(kept.format() == QImage::Format_Indexed8, indexed);
    if (indexed) {
        QVERIFY(kept.colorCount() <= 256);
        QCOMPARE(kept.convertToFormat(picture.format()), picture);
    } else {
        QCOMPARE(kept, picture);
    }
}

QTEST_GUILESS_MAIN(PictureBoxTest)
#include "tst_picture_box.moc"
