// The platform layer on Windows.
#include "app/platform.h"
#include "app/platform_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QLibrary>

#include <qt_windows.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>

namespace quarnel::platform {

namespace {

// True when the standard handle already leads somewhere: a console, a pipe, a file.
bool leadsSomewhere(DWORD standardHandle)
{
    const HANDLE handle = GetStdHandle(standardHandle);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

std::optional<QString> programFolder()
{
    // GetModuleFileName underneath: always the program file, whatever the command line says.
    return withoutTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString syncToDisk(QFileDevice &file)
{
    if (FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))))
        return {};
    const DWORD error = GetLastError();
    return QStringLiteral("%1 (error %2)").arg(qt_error_string(static_cast<int>(error))).arg(error);
}

bool setHiddenAttribute(const QString &path)
{
    return SetFileAttributesW(
               reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
               FILE_ATTRIBUTE_HIDDEN) != 0;
}

void restrictLibrarySearch()
{
    // Process-wide: the program's folder, System32 and folders added with AddDllDirectory,
    // for LoadLibrary as much as for LoadLibraryEx.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void attachParentConsole()
{
    const bool outputLeads = leadsSomewhere(STD_OUTPUT_HANDLE);
    const bool errorLeads = leadsSomewhere(STD_ERROR_HANDLE);
    if ((outputLeads && errorLeads) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // The C library set its streams up when there was no console yet.
    if (!outputLeads && std::freopen("CONOUT$", "w", stdout) == nullptr)
        return;
    if (!errorLeads)
        (void)std::freopen("CONOUT$", "w", stderr);
}

std::unique_ptr<QLibrary> loadLibraryByName(const QString &name)
{
    return loaded(std::make_unique<QLibrary>(name));
}

void openWithSystem(const QString &address)
{
    const QString url = webUrl(address).toString();
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t *>(url.utf16()), nullptr,
                  nullptr, SW_SHOWNORMAL);
}

} // namespace quarnel::platform
