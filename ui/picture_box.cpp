#include "picture_box.h"

#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

namespace quarnel::ui {

namespace {

// A picture of at most 256 colours is kept as 8-bit indices into them, when that loses
// nothing: the split diagram then holds 100 KB for the program's life instead of 400 KB.
QImage compact(const QImage &image)
{
    if (image.isNull() || image.depth() <= 8)
        return image;
    QImage indexed =
        image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (indexed.convertToFormat(image.format()) != image)
        return image;
    return indexed;
}

} // namespace

PictureBox::PictureBox(const QString &resourcePath, PictureFit fit, QSize size, QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    if (fit == PictureFit::OwnSize) {
        // A picture of one frame is read once and the reader let go: a movie would keep the
        // reader's own copy of the frame besides the one shown.
        QImageReader reader(resourcePath);
        if (reader.imageCount() == 1) {
            m_still = compact(reader.read());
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
