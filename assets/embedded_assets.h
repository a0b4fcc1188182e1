#pragma once

#include <QIcon>
#include <QString>

namespace quarnel {

// The pictures, icon and sound built into the program (library quarnel_assets).
enum class Asset {
    SplitDiagramPicture, // GIF, the diagram behind the three number labels
    BannerPicture,       // animated GIF with the program's web address
    ProgramIcon,         // ICO, 48 x 48, 24-bit colour with a 1-bit mask, for Windows
    TickSound,           // WAV played with every new problem
};

// The Qt resource path of an asset, e.g. ":/assets/banner.gif".
[[nodiscard]] QString assetPath(Asset asset);

// The windows' icon, from the PNGs the desktop's icon theme gets, at every size the build
// embeds for a window (all but the largest). Needs a QGuiApplication, as any QIcon does.
[[nodiscard]] QIcon programIcon();

} // namespace quarnel
