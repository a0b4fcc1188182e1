#include "assets/embedded_assets.h"

#include <QDir>
#include <QImageReader>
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

QIcon programIcon()
{
    // The build embeds the window's sizes and no others. Each is read as the PNG it is: left to
    // guess the format, Qt's reader loads every image plugin (the ICO and JPEG ones, and
    // libjpeg with them) to ask whether it knows the file, which doubles what the icon costs
    // before the window shows.
    QIcon icon;
    const QDir folder(QStringLiteral(":/assets/icons"));
    for (const QString &name : folder.entryList(QDir::Files)) {
        QImageReader reader(folder.filePath(name), QByteArrayLiteral("png"));
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImageReader(&reader));
    }
    return icon;
}

} // namespace quarnel
