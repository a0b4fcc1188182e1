#include "app/startup.h"

#include "app/drill_binding.h"
#include "app/home_page.h"
#include "app/platform.h"
#include "app/skin_deployment.h"
#include "engine/random_source.h"
#include "ui/about_window.h"
#include "ui/main_window.h"

#include <QApplication>

#include <memory>

namespace quarnel {

namespace {

// The drill's one random source lives for the whole run, seeded once at start-up.
RandomSource &drillNumbers()
{
    static RandomSource numbers;
    return numbers;
}

constexpr std::int32_t startupSkin = 13;

} // namespace

QString homePageText()
{
    return QString::fromUtf8(homePageAddress);
}

QString homePageUrl()
{
    return platform::webUrl(homePageText()).toString();
}

void onMainWindowCreated()
{
    drillNumbers().seedRandom(platform::tickCount());
    platform::openWebAddress(homePageUrl());
}

void onMainWindowDestroying()
{
    platform::openWebAddress(homePageUrl());
}

int runQuarnel()
{
    // The skin goes on before the window is built: the button-face grounds take their colour
    // from the palette as each control is made, and the drop-down lists, which carry a style of
    // their own, take the skin's rules only as they are made. Every control is then polished
    // once. Nothing is on the screen until the window shows, so the order is not seen.
    applySkin(startupSkin);
    auto binding = std::make_unique<DrillBinding>(
        drillNumbers(), [] { ui::showAboutWindow(homePageText(), &platform::openWebAddress); });
    ui::MainWindow &window = binding->window();
    // The window is made whole before its created event, as a native window is: its controls
    // polished and its own window on the display, still hidden. The created event starts the
    // home page's launcher, which then competes for the processor and the display server with
    // whatever is left to do; show() is then left with little more than mapping the window.
    window.ensurePolished();
    window.winId();
    onMainWindowCreated();
    window.show();

    // The loop ends when the last window has closed; the About window cannot outlive the
    // main window, since it blocks the main window's close until it is closed itself.
    QApplication::exec();

    // The window is hidden now but still whole: its will-be-destroyed event, then its end.
    onMainWindowDestroying();
    binding.reset();
    return 0;
}

} // namespace quarnel
