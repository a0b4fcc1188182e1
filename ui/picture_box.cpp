#include "picture_box.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

namespace quarnel::ui {

namespace {

// "name@2x.gif" for "name.gif".
QString doubleSizePath(const QString &path)
{
    const QFileInfo file(path);
    return file.path() + u'/' + file.completeBaseName() + QStringLiteral("@2x.") + file.suffix();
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
            // Kept as Qt reads it (400 KB). Indexing it to its few colours would save 300 KB,
            // but the conversion and its check cost the start 8 ms (window mapped at 80.5
            // against 72.5 ms, medians of 10 alternated starts) and every paint a conversion
            // back.
            m_still = reader.read();
            m_still.setDevicePixelRatio(scale);
            update();
            return;
        }
    }
    m_movie.setFileName(m_shownPath);
    if (m_movie.isValid())
        m_movie.start();
}

void PictureBox::frameChanged()
{
    // The whole box is repainted with every frame: repainting only the part that differs
    // from the frame before took no less CPU time while drilling, the stretched banner at 3
    // frames a second (0.32 % of a core against 0.28; bench/run.sh, 2 runs of 30 s each).
    m_frame = m_movie.currentImage();
    update();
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
