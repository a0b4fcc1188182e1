// The platform layer on macOS. No build here compiles this file: the project is built and
// tested on Linux only, so read it as a careful sketch, not as tested code.
#include "app/platform.h"
#include "app/platform_system.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDevice>
#include <QLibrary>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quarnel::platform {

std::optional<QString> programFolder()
{
    // The bundle's executable, from the system, not from argv[0].
    return withoutTrailingSeparator(QCoreApplication::applicationDirPath());
}

bool setHiddenAttribute(const QString &path)
{
    return ::chflags(QFile::encodeName(path).constData(), UF_HIDDEN) == 0;
}

QString syncToDisk(QFileDevice &file)
{
    return ::fsync(file.handle()) == 0 ? QString() : qt_error_string(errno);
}

std::unique_ptr<QLibrary> loadLibraryByName(const QString &name)
{
    // dyld looks for a bare name in the working directory too; so search the folders ourselves
    // and load by full path.
    QStringList folders = qEnvironmentVariable("DYLD_LIBRARY_PATH").split(u':', Qt::SkipEmptyParts);
    folders +=
        qEnvironmentVariableIsSet("DYLD_FALLBACK_LIBRARY_PATH")
            ? qEnvironmentVariable("DYLD_FALLBACK_LIBRARY_PATH").split(u':', Qt::SkipEmptyParts)
            : QStringList{QStringLiteral("/usr/local/lib"), QStringLiteral("/usr/lib")};
    for (const QString &folder : std::as_const(folders)) {
        if (!folder.startsWith(u'/'))
            continue;
        if (auto library = loadLibraryFile(folder + u'/' + name))
            return library;
    }
    return nullptr;
}

void restrictLibrarySearch() {}

void attachParentConsole() {}

void openWithSystem(const QString &address)
{
    // LaunchServices, inside the process: nothing to start, nothing printed.
    QDesktopServices::openUrl(webUrl(address));
}

} // namespace quarnel::platform
