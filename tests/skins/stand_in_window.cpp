#include "stand_in_window.h"

#include "ui/main_window_table.h"
#include "ui/outer_geometry.h"
#include "ui/window_builder.h"

namespace quarnel::testing {

std::unique_ptr<QWidget> makeStandInMainWindow()
{
    const ui::WindowDef &def = ui::mainWindowDef();
    auto window = std::make_unique<QWidget>();
    ui::applyWindowLooks(*window, def);
    ui::buildControls(*window, def);
    // The client area the main window has inside the frame it assumes before a window manager
    // reports one.
    window->setFixedSize(
        QSize(def.outerWidth, def.outerHeight).shrunkBy(ui::OuterGeometry::fallbackFrame));
    return window;
}

} // namespace quarnel::testing
