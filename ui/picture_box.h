#pragma once

#include "ui/control_table.h"

#include <QImage>
#include <QMovie>
#include <QWidget>

namespace quarnel::ui {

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
    [[nodiscard]] int currentFrame() const
    {
        return m_still.isNull() ? m_movie.currentFrameNumber() : 0;
    }
    // The file shown: the resource path given, or its 2x sibling.
    [[nodiscard]] QString shownPath() const { return m_shownPath; }
    // Device pixels per pixel of the picture shown: 2 for a 2x sibling, else 1.
    [[nodiscard]] qreal pictureScale() const { return m_pictureScale; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void load();

    QString m_resourcePath;
    PictureFit m_fit;
    QString m_shownPath;
    qreal m_pictureScale = 0; // 0 until a picture is chosen
    QImage m_still;           // a picture of one frame shown at its own size
    QMovie m_movie;           // any other picture
};

} // namespace quarnel::ui
