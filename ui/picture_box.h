#pragma once

#include "ui/area_scaler.h"
#include "ui/control_table.h"

#include <QImage>
#include <QMovie>
#include <QWidget>

#include <optional>

namespace quarnel::ui {

// A picture of at most 256 colours as 8-bit indices into them, losing nothing: a still picture
// the size of the split diagram then holds 100 KB for the program's life instead of 400 KB. A
// picture of more colours, or in a format other than 32-bit (A)RGB, comes back as it is. Used
// for still pictures that Qt's readers decode; decodeStillGif keeps a GIF's own indices.
[[nodiscard]] QImage compactPicture(const QImage &image);

// Shows a picture over its background colour, at its own size from the top-left corner or
// stretched to the whole box. Animated pictures loop as their file says, for as long as the
// box exists. A picture that cannot be read leaves just the background.
class PictureBox final : public QWidget
{
    Q_OBJECT

public:
    // A stretched picture is scaled to `size`, the box's size.
    PictureBox(const QString &resourcePath, PictureFit fit, QSize size, QWidget *parent = nullptr);

    [[nodiscard]] bool hasPicture() const { return !m_still.isNull() || m_movie.isValid(); }
    [[nodiscard]] int frameCount() const { return m_still.isNull() ? m_movie.frameCount() : 1; }
    [[nodiscard]] int currentFrame() const
    {
        return m_still.isNull() ? m_movie.currentFrameNumber() : 0;
    }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void stretchCurrentFrame();

    QImage m_still; // a picture of one frame shown at its own size
    QMovie m_movie; // any other picture
    // Stretched pictures only: the box's size, the frame last stretched (shared with the
    // movie's own copy) and the box's pixels made from it.
    QSize m_stretchedSize;
    std::optional<AreaScaler> m_scaler;
    QImage m_frame;
    QImage m_canvas;
};

} // namespace quarnel::ui
