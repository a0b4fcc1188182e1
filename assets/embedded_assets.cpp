#include "assets/embedded_assets.h"

#include <QFile>
#include <QPixmap>
#include <QtEndian>

namespace quarnel {

namespace {

// Reads the single 24-bit image with its 1-bit AND mask that our ICO holds; a null image for
// anything else. Qt's ICO reader drops the mask of such an image, and loading it (its plugin
// and the index of image plugins) took about 1 ms of every start for a picture this plain.
QImage readIco24(const QByteArray &ico)
{
    constexpr qsizetype entryOffsetAt = 18;
    constexpr qsizetype infoHeaderSize = 40;
    const auto *bytes = reinterpret_cast<const uchar *>(ico.constData());
    if (ico.size() < entryOffsetAt + 4 || qFromLittleEndian<quint16>(bytes + 2) != 1 ||
        qFromLittleEndian<quint16>(bytes + 4) != 1)
        return {};
    const qsizetype offset = qFromLittleEndian<quint32>(bytes + entryOffsetAt);
    if (offset > ico.size() - infoHeaderSize)
        return {};
    const uchar *header = bytes + offset;
    const qint32 width = qFromLittleEndian<qint32>(header + 4);
    const qint32 height = qFromLittleEndian<qint32>(header + 8) / 2; // colour and mask
    if (qFromLittleEndian<quint32>(header) != infoHeaderSize ||
        qFromLittleEndian<quint16>(header + 14) != 24 ||
        qFromLittleEndian<quint32>(header + 16) != 0 || width <= 0 || width > 256 || height <= 0 ||
        height > 256)
        return {};
    const qsizetype colourRow = (width * 24 + 31) / 32 * 4;
    const qsizetype maskRow = (width + 31) / 32 * 4;
    const qsizetype colourAt = offset + infoHeaderSize;
    const qsizetype maskAt = colourAt + colourRow * height;
    if (maskAt + maskRow * height > ico.size())
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up; colours as blue, green, red; the mask most significant
        // bit first, a set bit marking a transparent pixel.
        const uchar *colour = bytes + colourAt + (height - 1 - y) * colourRow;
        const uchar *mask = bytes + maskAt + (height - 1 - y) * maskRow;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar *pixel = colour + 3 * x;
            line[x] = (mask[x / 8] & (0x80 >> (x % 8))) ? qRgba(0, 0, 0, 0)
                                                        : qRgb(pixel[2], pixel[1], pixel[0]);
        }
    }
    return image;
}

} // namespace

QString assetPath(Asset asset)
{
    switch (asset) {
    case Asset::SplitDiagramPicture:
        return QStringLiteral(":/assets/split_diagram.gif");
    case Asset::BannerPicture:
        return QStringLiteral(":/assets/banner.gif");
    case Asset::ProgramIcon:
        return QStringLiteral(":/assets/program_icon.ico");
    case Asset::TickSound:
        return QStringLiteral(":/assets/tick.wav");
    }
    return {};
}

QImage programIconImage()
{
    QFile file(assetPath(Asset::ProgramIcon));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray ico = file.readAll();
    QImage image = readIco24(ico);
    return image.isNull() ? QImage::fromData(ico, "ICO").convertToFormat(QImage::Format_ARGB32)
                          : image;
}

QIcon programIcon()
{
    return QIcon(QPixmap::fromImage(programIconImage()));
}

} // namespace quarnel
