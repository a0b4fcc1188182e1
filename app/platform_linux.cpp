// The platform layer on Linux: the program's folder from /proc, the browser through the
// freedesktop launcher xdg-open.
#include "app/platform_linux.h"
#include "app/platform.h"
#include "app/platform_system.h"

#include <QFile>
#include <QFileDevice>
#include <QLibrary>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quarnel::platform {

namespace {

// A folder list such as LD_LIBRARY_PATH in which the loader would look relative to the working
// directory: an empty entry means the working directory itself.
bool namesRelativeFolder(const QByteArray &list)
{
    if (list.isNull())
        return false;
    // The dynamic linker takes ';' as a separator too.
    const QList<QByteArray> folders = QByteArray(list).replace(';', ':').split(':');
    return std::any_of(folders.begin(), folders.end(),
                       [](const QByteArray &folder) { return !folder.startsWith('/'); });
}

// Starts xdg-open, the freedesktop URL handler that picks the user's browser on every desktop,
// with its output going nowhere (without a browser it complains on stderr). posix_spawn shares
// the program's memory with the child until the exec, where QDesktopServices' detached
// QProcess copies all of it before the window shows. The launcher may wait for the browser it
// starts, so a thread of its own reaps it; if Quarnel ends first, init does.
void spawnUrlLauncher(const QUrl &url)
{
    const QString launcherPath = urlLauncherPath(qgetenv("PATH"));
    if (launcherPath.isEmpty()) {
        qCDebug(platformLog) << "no URL launcher in the absolute folders of PATH";
        return;
    }
    QByteArray launcher = QFile::encodeName(launcherPath);
    QByteArray target = url.toEncoded();
    char name[] = "xdg-open";
    char *const arguments[] = {name, target.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The browser should start as from a fresh session: no blocked or ignored signals
    // inherited from this program, and not ended with the terminal Quarnel was started from.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#if defined(POSIX_SPAWN_SETSID)
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attributes, flags);

    pid_t child = 0;
    // posix_spawn, not posix_spawnp: the path is already found, and only in absolute folders.
    const int failed =
        posix_spawn(&child, launcher.constData(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        qCDebug(platformLog) << "URL launcher not started:" << qt_error_string(failed);
        return;
    }
    try {
        std::thread([child] {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error &error) {
        // Out of threads: the page opens all the same, and the ended launcher waits in the
        // process table until Quarnel ends.
        qCDebug(platformLog) << "launcher not waited for:" << error.what();
    }
}

} // namespace

std::optional<QString> folderOfLinkTarget(const QByteArray &link)
{
    // readlink, not QFileInfo: Qt resolves a relative target against the link's folder, and
    // the program's path must come from the kernel as it stands.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink(link.constData(), buffer.data(), buffer.size());
        if (length < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            const QByteArray target(buffer.data(), length);
            const qsizetype lastSlash = target.lastIndexOf('/');
            if (!target.startsWith('/') || lastSlash < 0)
                return std::nullopt;
            return withoutTrailingSeparator(QFile::decodeName(target.left(lastSlash + 1)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

QString urlLauncherPath(const QByteArray &searchPath)
{
    QStringList folders;
    for (const QByteArray &folder : searchPath.split(':')) {
        if (folder.startsWith('/'))
            folders.append(QFile::decodeName(folder));
    }
    // With an empty list findExecutable would search PATH itself, relative entries and all.
    if (folders.isEmpty())
        return {};
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"), folders);
}

std::optional<QString> programFolder()
{
    return folderOfLinkTarget(QByteArrayLiteral("/proc/self/exe"));
}

bool setHiddenAttribute(const QString &path)
{
    // Linux has no hidden attribute; a leading dot is part of the name.
    Q_UNUSED(path);
    return false;
}

QString syncToDisk(QFileDevice &file)
{
    return ::fsync(file.handle()) == 0 ? QString() : qt_error_string(errno);
}

std::unique_ptr<QLibrary> loadLibraryByName(const QString &name)
{
    if (namesRelativeFolder(qgetenv("LD_LIBRARY_PATH")))
        return nullptr;
    return loaded(std::make_unique<QLibrary>(name));
}

void restrictLibrarySearch() {}

void attachParentConsole() {}

void openWithSystem(const QString &address)
{
    spawnUrlLauncher(webUrl(address));
}

} // namespace quarnel::platform
