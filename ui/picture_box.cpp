#include "picture_box.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quarnel::ui {

namespace {

// "name@2x.gif" for "name.gif".
QString doubleSizePath(const QString &path)
{
    const QFileInfo file(path);
    return file.path() + u'/' + file.completeBaseName() + QStringLiteral("@2x.") + file.suffix();
}

// The smallest rectangle holding every pixel in which two frames of one size differ.
QRect differingRect(const QImage &before, const QImage &after)
{
    if (before.size() != after.size() || before.format() != after.format())
        return after.rect();
    const auto rowsDiffer = [&](int y) {
        return std::memcmp(before.constScanLine(y), after.constScanLine(y),
                           static_cast<std::size_t>(after.bytesPerLine())) != 0;
    };
    int top = 0;
    while (top < after.height() && !rowsDiffer(top))
        ++top;
    if (top == after.height())
        return {};
    int bottom = after.height() - 1;
    while (!rowsDiffer(bottom))
        --bottom;
    const auto bytes = static_cast<std::size_t>(after.depth() / 8);
    int left = after.width();
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uchar *a = before.constScanLine(y);
        const uchar *b = after.constScanLine(y);
        const auto same = [&](int x) {
            const std::size_t at = static_cast<std::size_t>(x) * bytes;
            return std::memcmp(a + at, b + at, bytes) == 0;
        };
        int x = 0;
        while (x < left && same(x))
            ++x;
        left = std::min(left, x);
        int r = after.width() - 1;
        while (r > right && same(r))
            --r;
        right = std::max(right, r);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

PictureBox::PictureBox(const QString &resourcePath, PictureFit fit, QSize size, QWidget *parent)
    : QWidget(parent)
    , m_resourcePath(resourcePath)
    , m_fit(fit)
{
    setAutoFillBackground(true);
    resize(size);
    // The frames are not kept: the banner's 19 frames at full colour would hold 2 MB for the
    // program's life, while decoding one costs well under a millisecond three times a second.
    m_movie.setCacheMode(QMovie::CacheNone);
    connect(&m_movie, &QMovie::frameChanged, this, &PictureBox::frameChanged);
    load();
}

void PictureBox::showEvent(QShowEvent *event)
{
    // The screen is known for certain only now; the choice at construction went by the
    // primary screen.
    QWidget::showEvent(event);
    load();
}

void PictureBox::load()
{
    const QString doubleSize = doubleSizePath(m_resourcePath);
    const bool useDoubleSize = devicePixelRatioF() > 1 && QFileInfo::exists(doubleSize);
    const qreal scale = useDoubleSize ? 2 : 1;
    if (scale == m_pictureScale)
        return;
    m_pictureScale = scale;
    m_shownPath = useDoubleSize ? doubleSize : m_resourcePath;
    m_still = {};
    m_frame = {};
    m_movie.stop();

    if (m_fit == PictureFit::OwnSize) {
        // A picture of one frame is read once and the reader let go: a movie would keep the
        // reader's own copy of the frame besides the one shown.
        QImageReader reader(m_shownPath);
        if (reader.imageCount() == 1) {
            // Indices into its few colours hold the split diagram in 100 KB for the program's
            // life instead of 400 KB (1.6 MB at 2x); a picture of more than 256 colours would
            // lose some and stays as read.
            const QImage picture = reader.read();
            const QImage indexed =
                picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
            m_still = indexed.convertToFormat(picture.format()) == picture ? indexed : picture;
            m_still.setDevicePixelRatio(scale);
            update();
            return;
        }
    }
    m_movie.setFileName(m_shownPath);
    if (m_movie.isValid())
        m_movie.start();
}

QRect PictureBox::logicalRect(QRect pictureRect) const
{
    if (m_fit == PictureFit::OwnSize) {
        return QRect(
                   QPoint(static_cast<int>(std::floor(pictureRect.left() / m_pictureScale)),
                          static_cast<int>(std::floor(pictureRect.top() / m_pictureScale))),
                   QPoint(static_cast<int>(std::ceil((pictureRect.right() + 1) / m_pictureScale)),
                          static_cast<int>(std::ceil((pictureRect.bottom() + 1) / m_pictureScale))))
            .adjusted(0, 0, -1, -1);
    }
    // Stretched: smooth scaling blends each pixel with its neighbours, so one more on each side.
    const QSize source = m_movie.currentImage().size();
    const qreal sx = width() / static_cast<qreal>(source.width());
    const qreal sy = height() / static_cast<qreal>(source.height());
    return QRect(QPoint(static_cast<int>(std::floor((pictureRect.left() - 1) * sx)),
                        static_cast<int>(std::floor((pictureRect.top() - 1) * sy))),
                 QPoint(static_cast<int>(std::ceil((pictureRect.right() + 2) * sx)),
                        static_cast<int>(std::ceil((pictureRect.bottom() + 2) * sy))))
        .intersected(rect());
}

void PictureBox::frameChanged()
{
    const QImage frame = m_movie.currentImage();
    // QMovie (Qt 6.4 at least) gives the whole picture as every GIF frame's rectangle, so the
    // part that changed comes from comparing with the frame before: the banner's frames differ
    // in an arrow and a few tiles, and repainting only those keeps the program's CPU time
    // while idle low.
    const QRect changed = differingRect(m_frame, frame);
    m_frame = frame;
    if (!changed.isEmpty())
        update(logicalRect(changed));
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    const QImage &picture = m_still.isNull() ? m_frame : m_still;
    if (picture.isNull() || picture.hasAlphaChannel() || m_fit == PictureFit::OwnSize)
        painter.fillRect(area, palette().color(backgroundRole()));
    if (picture.isNull())
        return;
    if (m_fit == PictureFit::Stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture);
        return;
    }
    // At its own size: a 2x picture fills twice as many device pixels, one to one.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(picture.size()) / m_pictureScale), picture);
}

} // namespace quarnel::ui
