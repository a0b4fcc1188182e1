#include "picture_box.h"

#include "ui/gif_still.h"

#include <QFile>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdint>

namespace quarnel::ui {

// One pass with a small table of the colours seen. Qt's own conversion, checked by converting
// back, took about 2 ms for a picture the size of the split diagram; this takes about 0.6 ms.
QImage compactPicture(const QImage &image)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        return image;
    QImage indexed(image.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        return image;

    // Twice as many slots as colours kept, so probes stay short; a colour's slot comes from the
    // top bits of a multiplicative hash, which depend on all of its bits.
    constexpr int slotBits = 9;
    constexpr std::size_t slotCount = std::size_t{1} << slotBits;
    std::array<std::uint16_t, slotCount> indexAt{}; // index into colours + 1; 0 is an empty slot
    QList<QRgb> colours;
    const auto indexOf = [&](QRgb colour) -> int {
        std::size_t slot = static_cast<std::uint32_t>(colour * 2654435761U) >> (32 - slotBits);
        while (indexAt[slot] != 0 && colours[indexAt[slot] - 1] != colour)
            slot = (slot + 1) % slotCount;
        if (indexAt[slot] == 0) {
            if (colours.size() == 256)
                return -1;
            colours.append(colour);
            indexAt[slot] = static_cast<std::uint16_t>(colours.size());
        }
        return indexAt[slot] - 1;
    };

    QRgb last = 0;
    int lastIndex = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (lastIndex < 0 || in[x] != last) {
                last = in[x];
                lastIndex = indexOf(last);
                if (lastIndex < 0)
                    return image;
            }
            out[x] = static_cast<uchar>(lastIndex);
        }
    }
    indexed.setColorTable(colours);
    return indexed;
}

namespace {

// The still picture in a resource, if it is a plain one-frame GIF; a null image otherwise.
QImage readStillGif(const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    const auto picture = decodeStillGif({reinterpret_cast<const std::uint8_t *>(data.constData()),
                                         static_cast<std::size_t>(data.size())});
    if (!picture)
        return {};
    QImage image(picture->width, picture->height, QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    image.setColorTable(QList<QRgb>(picture->colours.begin(), picture->colours.end()));
    const auto width = static_cast<std::size_t>(picture->width);
    for (int y = 0; y < picture->height; ++y)
        std::copy_n(picture->indices.begin() +
                        static_cast<std::ptrdiff_t>(width * static_cast<std::size_t>(y)),
                    width, image.scanLine(y));
    return image;
}

} // namespace

PictureBox::PictureBox(const QString &resourcePath, PictureFit fit, QSize size, QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    if (fit == PictureFit::OwnSize) {
        // A picture of one frame is read once and the reader let go: a movie would keep the
        // reader's own copy of the frame besides the one shown.
        m_still = readStillGif(resourcePath);
        if (!m_still.isNull())
            return;
        QImageReader reader(resourcePath);
        if (reader.imageCount() == 1) {
            m_still = compactPicture(reader.read());
            return;
        }
    }
    m_movie.setFileName(resourcePath);
    // The frames are not kept: the banner's 19 frames at full colour would hold 2 MB for the
    // program's life, while decoding one costs well under a millisecond three times a second.
    m_movie.setCacheMode(QMovie::CacheNone);
    if (fit == PictureFit::Stretch) {
        // A stretched picture keeps its scaled pixels and rescales only where a frame differs
        // from the one before: smooth-scaling every whole frame, three times a second, was the
        // largest part of the program's CPU time while idle, yet the banner's frames differ
        // only in an arrow and a few tiles. Keeping every frame scaled would hold 2 MB.
        m_stretchedSize = size;
        connect(&m_movie, &QMovie::frameChanged, this, [this] { stretchCurrentFrame(); });
    } else {
        connect(&m_movie, &QMovie::frameChanged, this, [this] { update(); });
    }
    if (m_movie.isValid())
        m_movie.start();
}

void PictureBox::stretchCurrentFrame()
{
    const QImage frame = m_movie.currentImage();
    if (frame.isNull() || m_stretchedSize.isEmpty())
        return;
    const QImage::Format canvasFormat =
        frame.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QRect changed;
    if (!m_scaler || m_scaler->sourceSize() != frame.size() || m_canvas.format() != canvasFormat) {
        m_scaler.emplace(frame.size(), m_stretchedSize);
        m_canvas = QImage(m_stretchedSize, canvasFormat);
        changed = m_canvas.rect();
    } else {
        // Comparing with the frame before also catches what the previous frame's disposal
        // restored; and QMovie (Qt 6.4 at least) gives the whole picture as every GIF frame's
        // rectangle, not the part the file stores.
        changed = m_scaler->mapRect(differingRect(m_frame, frame));
    }
    m_scaler->scale(frame, m_canvas, changed);
    m_frame = frame;
    if (!changed.isEmpty())
        update(changed);
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_stretchedSize.isValid()) {
        const QRect area = event->rect();
        if (m_canvas.isNull() || m_canvas.hasAlphaChannel())
            painter.fillRect(area, palette().color(backgroundRole()));
        if (!m_canvas.isNull())
            painter.drawImage(area.topLeft(), m_canvas, area);
        return;
    }
    painter.fillRect(rect(), palette().color(backgroundRole()));
    if (!m_still.isNull()) {
        painter.drawImage(0, 0, m_still);
        return;
    }
    const QPixmap frame = m_movie.currentPixmap();
    if (!frame.isNull())
        painter.drawPixmap(0, 0, frame);
}

} // namespace quarnel::ui
