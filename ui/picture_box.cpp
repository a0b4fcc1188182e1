#include "picture_box.h"

#include <QFileInfo>
#include <QImageReader>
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
    // The whole box is repainted with every frame; a repaint of only the part that changed
    // saved nothing measurable.
    connect(&m_movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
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
    m_movie.stop();

    if (m_fit == PictureFit::OwnSize) {
        // A picture of one frame is read once and the reader let go: a movie would keep the
        // reader's own copy of the frame besides the one shown.
        QImageReader reader(m_shownPath);
        if (reader.imageCount() == 1) {
            // Kept as Qt reads it: indexed to its few colours it would be smaller, but every
            // paint would convert it back.
            m_still = reader.read();
            update();
            return;
        }
    }
    m_movie.setFileName(m_shownPath);
    if (m_movie.isValid())
        m_movie.start();
}

void PictureBox::paintEvent(QPaintEvent * /*event*/)
{
    // The background is filled before, and is all there is without a picture.
    const QImage picture = m_still.isNull() ? m_movie.currentImage() : m_still;
    if (picture.isNull())
        return;
    QPainter painter(this);
    if (m_fit == PictureFit::Stretch) {
        // Scaled as it is drawn, so that it fits the box at whatever device pixel ratio the
        // screen has now; at a few frames a second that costs no more than QMovie's own
        // scaling does.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture);
        return;
    }
    // At its own size: a 2x picture fills twice as many device pixels, one to one.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(picture.size()) / m_pictureScale), picture);
}

} // namespace quarnel::ui
