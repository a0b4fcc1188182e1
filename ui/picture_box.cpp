#include "picture_box.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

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
    // The movie keeps no frames: decoding the next one is cheap, while keeping every frame at
    // full colour would hold the whole animation for the program's life. What is dear is a
    // stretched frame's smooth scaling, and that is kept (StretchedFrames).
    m_movie.setCacheMode(QMovie::CacheNone);
    connect(&m_movie, &QMovie::frameChanged, this, &PictureBox::frameChanged);
    m_replay.setSingleShot(true);
    connect(&m_replay, &QTimer::timeout, this, &PictureBox::replayNextFrame);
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
    m_stretched = {};
    m_replay.stop();
    m_delays.clear();
    m_movie.stop();

    if (m_fit == PictureFit::OwnSize) {
        // A picture of one frame is read once and the reader let go: a movie would keep the
        // reader's own copy of the frame besides the one shown.
        QImageReader reader(m_shownPath);
        if (reader.imageCount() == 1) {
            // Kept as Qt reads it: indexed to its few colours it would be smaller, but every
            // paint would convert it back.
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
    // The whole box is repainted with every frame; a repaint of only the part that changed
    // saved nothing measurable.
    m_frame = m_movie.currentImage();
    const int frame = m_movie.currentFrameNumber();
    if (m_fit == PictureFit::Stretch && frame >= 0) {
        if (m_delays.size() <= static_cast<std::size_t>(frame))
            m_delays.resize(static_cast<std::size_t>(frame) + 1, -1);
        m_delays[static_cast<std::size_t>(frame)] = m_movie.nextFrameDelay();
        startReplayOnceAllKept(frame);
    }
    update();
}

// Once every frame of an endless animation is kept scaled, nothing needs decoding any more:
// the frames are shown from what is kept, each for its own delay, and the movie rests.
void PictureBox::startReplayOnceAllKept(int frame)
{
    const int frames = m_movie.frameCount();
    if (m_movie.loopCount() != -1 || frames <= 1 || m_delays.size() != std::size_t(frames) ||
        std::ranges::any_of(m_delays, [](int delay) { return delay < 0; }) ||
        !m_stretched.keepsAll(frames, size(), devicePixelRatioF()))
        return;
    m_movie.stop();
    m_frame = {};
    m_replayFrame = frame;
    m_replay.start(m_delays[static_cast<std::size_t>(frame)]);
}

void PictureBox::replayNextFrame()
{
    m_replayFrame = (m_replayFrame + 1) % static_cast<int>(m_delays.size());
    update();
    m_replay.start(m_delays[static_cast<std::size_t>(m_replayFrame)]);
}

int PictureBox::currentFrame() const
{
    if (m_replay.isActive())
        return m_replayFrame;
    return m_still.isNull() ? m_movie.currentFrameNumber() : 0;
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    if (m_replay.isActive() &&
        !m_stretched.keepsAll(static_cast<int>(m_delays.size()), size(), devicePixelRatioF())) {
        // The size in device pixels changed: the frames are decoded and scaled anew.
        m_replay.stop();
        m_delays.clear();
        m_movie.start();
        m_frame = m_movie.currentImage();
    }
    QPainter painter(this);
    const QRect area = event->rect();
    const QImage &picture = m_still.isNull() ? m_frame : m_still;
    if (m_replay.isActive()) {
        m_stretched.draw(painter, m_replayFrame, {}, size(), devicePixelRatioF());
        return;
    }
    if (picture.isNull() || picture.hasAlphaChannel() || m_fit == PictureFit::OwnSize)
        painter.fillRect(area, palette().color(backgroundRole()));
    if (picture.isNull())
        return;
    if (m_fit == PictureFit::Stretch) {
        m_stretched.draw(painter, m_movie.currentFrameNumber(), picture, size(),
                         devicePixelRatioF());
        return;
    }
    // At its own size: a 2x picture fills twice as many device pixels, one to one.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(picture.size()) / m_pictureScale), picture);
}

void StretchedFrames::draw(QPainter &painter, int frame, const QImage &picture, QSize size,
                           qreal ratio)
{
    const QSize deviceSize = (QSizeF(size) * ratio).toSize();
    if (deviceSize != m_deviceSize) {
        *this = {};
        m_deviceSize = deviceSize;
    }
    if (frame < 0 || m_still) {
        // A still picture is scaled once, whatever the frame number says.
        if (m_base.isNull()) {
            m_base = scaled(picture);
            m_still = frame < 0;
        }
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), m_base);
        return;
    }
    if (static_cast<std::size_t>(frame) >= m_patches.size())
        m_patches.resize(static_cast<std::size_t>(frame) + 1);
    Patch &patch = m_patches[static_cast<std::size_t>(frame)];
    if (!patch.known) {
        const QImage whole = scaled(picture);
        if (m_base.isNull())
            m_base = whole;
        patch.area = differingArea(whole);
        patch.pixels = whole.copy(patch.area);
        patch.known = true;
    }
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), m_base);
    if (!patch.area.isEmpty()) {
        const QRectF logical(QPointF(patch.area.topLeft()) / ratio,
                             QSizeF(patch.area.size()) / ratio);
        painter.drawImage(logical, patch.pixels);
    }
}

bool StretchedFrames::keepsAll(int frames, QSize size, qreal ratio) const
{
    if ((QSizeF(size) * ratio).toSize() != m_deviceSize || m_patches.size() != std::size_t(frames))
        return false;
    return std::ranges::all_of(m_patches, [](const Patch &patch) { return patch.known; });
}

QImage StretchedFrames::scaled(const QImage &picture) const
{
    return picture.scaled(m_deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                   : QImage::Format_RGB32);
}

QRect StretchedFrames::differingArea(const QImage &whole) const
{
    int top = whole.height();
    int bottom = -1;
    int left = whole.width();
    int right = -1;
    for (int y = 0; y < whole.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(whole.constScanLine(y));
        const auto *baseRow = reinterpret_cast<const QRgb *>(m_base.constScanLine(y));
        for (int x = 0; x < whole.width(); ++x) {
            if (row[x] == baseRow[x])
                continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    if (bottom < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace quarnel::ui
