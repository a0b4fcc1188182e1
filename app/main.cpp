#include "app/allocation_failure.h"
#include "app/command_line.h"
#include "app/platform.h"
#include "app/startup.h"
#include "app_id.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    quarnel::platform::restrictLibrarySearch();
    quarnel::installAllocationFailureHandler();
    QCoreApplication::setApplicationName(QStringLiteral("quarnel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUARNEL_VERSION));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const auto answer = quarnel::answerCommandLine(arguments)) {
        quarnel::platform::attachParentConsole();
        std::fputs(answer->text.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // Qt gets the program's name and nothing else: no argument changes what a run does.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    // Wayland matches the window to its desktop entry, and with it its name and icon, by this.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(quarnel::appId));
    return quarnel::runQuarnel();
}
