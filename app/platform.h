#pragma once

// What the program needs of the system, one function per need. Each says what it does on
// Windows, on macOS and on Linux; the program's own logic never asks which system it is on.
// platform.cpp holds what is the same everywhere, platform_<system>.cpp the rest, one file per
// system, chosen by the build.

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QFileDevice;
class QLibrary;

namespace quarnel::platform {

// The folder that holds the program file, without a trailing separator. At the root of a file
// system that leaves the drive ("C:") on Windows and the empty text on Unix, so that
// *programFolder() + "/SkinH_EL.dll" is always the file beside the program. Linux reads it
// from /proc/self/exe alone: without /proc (a chroot, a container) there is no folder rather
// than a guess from argv[0], which would be the working directory or "/". Windows:
// GetModuleFileName; macOS: the bundle's executable.
[[nodiscard]] std::optional<QString> programFolder();
[[nodiscard]] QString withoutTrailingSeparator(QString folder);

// True when the folder holds an entry of exactly this path: a file (hidden ones included), a
// folder, or a link, even one that leads nowhere.
[[nodiscard]] bool entryExists(const QString &path);

// Gives the file the hidden attribute and no other. Windows: the file attribute; macOS: the
// UF_HIDDEN flag. Linux has no such attribute: nothing happens and the result is false.
bool setHiddenAttribute(const QString &path);

// Puts what was written to the open file on the disk itself before it returns: fsync; Windows:
// FlushFileBuffers. Empty when done, else the system's reason.
[[nodiscard]] QString syncToDisk(QFileDevice &file);
using SyncToDisk = QString (*)(QFileDevice &file);

// Loads the library file at this full path and nothing else. Null when there is no entry of
// that name, or it is a folder, or no library the system can load.
[[nodiscard]] std::unique_ptr<QLibrary> loadLibraryFile(const QString &path);

// Makes the system's search for libraries safe for the rest of the run. Called first thing in
// main(), before anything (Qt's plugins, the skin library, the sound) loads a library. Windows:
// the working directory and PATH leave the search of every library loaded by name
// (SetDefaultDllDirectories). Elsewhere there is nothing to change.
void restrictLibrarySearch();

// Lets --help and --version reach the console the program was started from. Windows: a program
// of the GUI subsystem has no console of its own; unless its output already goes somewhere (a
// pipe, a file), it attaches to its parent's console, if the parent has one. Elsewhere there is
// nothing to do.
void attachParentConsole();

// Loads a library by its bare file name through the system's standard search, which never
// includes the working directory. Windows: the safe default directories only (the program's
// folder, System32, folders added with AddDllDirectory), as restrictLibrarySearch() left
// them. macOS: DYLD_LIBRARY_PATH and the fallback path, absolute folders only. Linux: the
// dynamic linker's search; an empty or relative folder in LD_LIBRARY_PATH would make it look
// in the working directory, so then no attempt is made at all. Null when nothing loads.
[[nodiscard]] std::unique_ptr<QLibrary> loadLibraryByName(const QString &name);

// Milliseconds of the steady clock, wrapping at 2^32 like Windows' GetTickCount: on the usual
// systems they count from the system's start, and every run seeds the drill differently.
[[nodiscard]] std::uint32_t tickCount();

// Hands a web address to the system to open in the default browser; returns nothing, shows
// nothing and prints nothing, also when there is no browser. Windows: the shell's "open" verb.
// macOS: LaunchServices; other systems: xdg-open, the desktop's URL handler, looked for in the
// absolute folders of PATH only and started by its full path. All three get "http://" put in
// front of an address that has no scheme (see webUrl).
void openWebAddress(const QString &address);
[[nodiscard]] QUrl webUrl(const QString &address);

// Tests replace what openWebAddress hands the address to; an empty opener restores the real
// one. Returns the opener that was in place.
using WebOpener = std::function<void(const QString &address)>;
WebOpener setWebOpener(WebOpener opener);

} // namespace quarnel::platform
