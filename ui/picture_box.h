#pragma once

#include "ui/control_table.h"

#include <QImage>
#include <QMovie>
#include <QTimer>
#include <QWidget>

#include <vector>

class QPainter;

namespace quarnel::ui {

// A picture's frames stretched to a box, each scaled smoothly once for the box's size in device
// pixels and kept. The frames of an animation mostly differ in a small part: the first frame is
// kept whole, every other one as the rectangle in which it differs from the first.
class StretchedFrames final
{
public:
    // Draws frame `frame` (-1 for a picture of one frame), whose picture is `picture`, over the
    // whole box of `size` at `ratio` device pixels per pixel. What is kept is dropped when the
    // size or the ratio changes.
    void draw(QPainter &painter, int frame, const QImage &picture, QSize size, qreal ratio);
    // Whether all `frames` frames are kept for this size and ratio; `picture` is then not read.
    [[nodiscard]] bool keepsAll(int frames, QSize size, qreal ratio) const;

private:
    struct Patch
    {
        bool known = false;
        QRect area; // in device pixels; empty where the frame is the first one
        QImage pixels;
    };

    [[nodiscard]] QImage scaled(const QImage &picture) const;
    // The smallest rectangle outside which `whole` is the same as the first frame kept.
    [[nodiscard]] QRect differingArea(const QImage &whole) const;

    QSize m_deviceSize;
    bool m_still = false;
    QImage m_base;
    std::vector<Patch> m_patches; // by frame number
};

// Shows a picture over its background colour, at its own size from the top-left corner or
// stretched to the whole box. Animated pictures loop as their file says, for as long as the
// box exists. A picture that cannot be read leaves just the background.
//
// On a screen of more than one device pixel per pixel, a picture that has a twice-as-large
// sibling ("name@2x.gif" beside "name.gif") shows that one at half its size, so its lines stay
// one pixel of the layout wide and sharp; sizes in the layout do not change.
class PictureBox final : public QWidget
{
    Q_OBJECT

public:
    // A stretched picture is scaled to `size`, the box's size.
    PictureBox(const QString &resourcePath, PictureFit fit, QSize size, QWidget *parent = nullptr);

    [[nodiscard]] bool hasPicture() const { return !m_still.isNull() || m_movie.isValid(); }
    [[nodiscard]] int frameCount() const { return m_still.isNull() ? m_movie.frameCount() : 1; }
    [[nodiscard]] int currentFrame() const;
    // The file shown: the resource path given, or its 2x sibling.
    [[nodiscard]] QString shownPath() const { return m_shownPath; }
    // Device pixels per pixel of the picture shown: 2 for a 2x sibling, else 1.
    [[nodiscard]] qreal pictureScale() const { return m_pictureScale; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void frameChanged();
    void startReplayOnceAllKept(int frame);
    void replayNextFrame();

    QString m_resourcePath;
    PictureFit m_fit;
    QString m_shownPath;
    qreal m_pictureScale = 0; // 0 until a picture is chosen
    QImage m_still;           // a picture of one frame shown at its own size
    QMovie m_movie;           // any other picture
    QImage m_frame;           // the movie's frame last shown, shared with the movie's own copy
    StretchedFrames m_stretched;
    std::vector<int> m_delays; // each frame's delay in milliseconds, by frame number
    QTimer m_replay;           // shows the kept frames once the movie rests
    int m_replayFrame = -1;
};

} // namespace quarnel::ui
