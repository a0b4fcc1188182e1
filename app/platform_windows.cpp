// The platform layer on Windows. No build here compiles this file: the project is built and
// tested on Linux only, so read it as a careful sketch, not as tested code.
#include "app/platform.h"
#include "app/platform_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <qt_windows.h>
#include <shellapi.h>

namespace quarnel::platform {

std::optional<QString> programFolder()
{
    // GetModuleFileName underneath: always the program file, whatever the command line says.
    return withoutTrailingSeparator(QCoreApplication::applicationDirPath());
}

bool setHiddenAttribute(const QString &path)
{
    return SetFileAttributesW(
               reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
               FILE_ATTRIBUTE_HIDDEN) != 0;
}

std::unique_ptr<QLibrary> loadLibraryByName(const QString &name)
{
    // Process-wide from here on: the working directory and PATH are out of every search that
    // does not name its folders.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    return loaded(std::make_unique<QLibrary>(name));
}

void openWithSystem(const QString &address)
{
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t *>(address.utf16()), nullptr,
                  nullptr, SW_SHOWNORMAL);
}

} // namespace quarnel::platform
