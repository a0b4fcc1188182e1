#include "assets/embedded_assets.h"

#include <QPixmap>

namespace quarnel {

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
    // Qt's ICO reader (6.4 at least) takes a 24-bit icon's colours but drops its 1-bit mask.
    // Masked pixels are black in the colours, as the format has them (the screen ANDed with
    // the mask, then XORed with the colour), and the ball holds no black, so black is cut out.
    // Where the reader does give alpha, that stays: the cut multiplies it.
    QImage icon(assetPath(Asset::ProgramIcon));
    if (!icon.isNull())
        icon.setAlphaChannel(icon.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskOutColor)
                                 .convertToFormat(QImage::Format_Grayscale8));
    return icon;
}

QIcon programIcon()
{
    return QIcon(QPixmap::fromImage(programIconImage()));
}

} // namespace quarnel
