#include "app/file_publish.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#if defined(Q_OS_WIN)
#include <qt_windows.h>

#include <algorithm>
#else
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quarnel {

namespace {

// ".SkinH_EL.dll.3f9a0c71d2e4": 48 random bits, so that instances starting together never pick
// the same name.
QString temporaryNameFor(const QString &finalName)
{
    const quint64 random = QRandomGenerator::system()->generate64() & 0xffff'ffff'ffffu;
    return u'.' + finalName + u'.' + QString::number(random, 16).rightJustified(12, u'0');
}

PublishOutcome failed(const QString &path, const QString &error)
{
    return {Published::Failed, QDir::toNativeSeparators(path) + QStringLiteral(": ") + error};
}

#if defined(Q_OS_WIN)

QString systemError(DWORD code)
{
    return QStringLiteral("%1 (error %2)").arg(qt_error_string(static_cast<int>(code))).arg(code);
}

const wchar_t *native(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

#else

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t done = ::write(fd, data, left);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
    return true;
}

bool entryExistsAt(int folder, const char *name)
{
    struct stat entry
    {};
    // A link is an entry whatever it leads to; anything but "no such entry" counts as one, so
    // that nothing is ever replaced on a guess.
    return ::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// The file system does not offer this way of publishing; the next one is tried.
bool refusedStep(int error)
{
    switch (error) {
    case EINVAL:
    case ENOSYS:
    case EPERM:
    case EOPNOTSUPP:
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
    case EXDEV:
    case EMLINK:
        return true;
    default:
        return false;
    }
}

#endif

} // namespace

#if defined(Q_OS_WIN)

PublishOutcome publishNewFile(const QString &path, QByteArrayView bytes, unsigned steps)
{
    const QFileInfo target(path);
    const QString finalPath = QDir::toNativeSeparators(target.absoluteFilePath());
    const QString temporary = QDir::toNativeSeparators(
        target.absoluteDir().filePath(temporaryNameFor(target.fileName())));

    const HANDLE file = CreateFileW(native(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failed(path, systemError(GetLastError()));
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    DWORD error = ERROR_SUCCESS;
    while (left > 0 && error == ERROR_SUCCESS) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<qsizetype>(left, 1 << 20));
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
        data += written;
        left -= written;
    }
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file))
        error = GetLastError();
    CloseHandle(file);

    PublishOutcome outcome{Published::Written, {}};
    if (error != ERROR_SUCCESS) {
        outcome = failed(path, systemError(error));
    } else if ((steps & (RenameNoReplace | RenameIfAbsent)) == 0) {
        outcome = failed(path, systemError(ERROR_NOT_SUPPORTED));
    } else if (!MoveFileExW(native(temporary), native(finalPath), MOVEFILE_WRITE_THROUGH)) {
        // Without MOVEFILE_REPLACE_EXISTING the move never replaces.
        error = GetLastError();
        outcome = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
                      ? PublishOutcome{Published::AlreadyThere, {}}
                      : failed(path, systemError(error));
    }
    if (outcome.result != Published::Written)
        DeleteFileW(native(temporary));
    return outcome;
}

#else

PublishOutcome publishNewFile(const QString &path, QByteArrayView bytes, unsigned steps)
{
    const QFileInfo target(path);
    const QByteArray folderPath = QFile::encodeName(target.absolutePath());
    const QByteArray finalName = QFile::encodeName(target.fileName());

    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return failed(target.absolutePath(), systemError(errno));

    QByteArray temporaryName;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporaryName = QFile::encodeName(temporaryNameFor(target.fileName()));
        fd = ::openat(folder, temporaryName.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        ::close(folder);
        return failed(path, systemError(error));
    }

    // On disk before it has a name that others take as complete.
    int error = 0;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;

    PublishOutcome outcome{Published::Written, {}};
    bool temporaryLeft = true;
    if (error != 0) {
        outcome = failed(path, systemError(error));
    } else {
        int refusal = ENOTSUP; // the reason when every step is refused or left out
        bool done = false;
#if defined(RENAME_NOREPLACE)
        if (!done && (steps & RenameNoReplace) != 0) {
            if (::renameat2(folder, temporaryName.constData(), folder, finalName.constData(),
                            RENAME_NOREPLACE) == 0) {
                done = true;
                temporaryLeft = false;
            } else if (errno == EEXIST) {
                done = true;
                outcome = {Published::AlreadyThere, {}};
            } else if (!refusedStep(errno)) {
                done = true;
                outcome = failed(path, systemError(errno));
            } else {
                refusal = errno;
            }
        }
#endif
        if (!done && (steps & HardLink) != 0) {
            if (::linkat(folder, temporaryName.constData(), folder, finalName.constData(), 0) ==
                0) {
                done = true;
            } else if (errno == EEXIST) {
                done = true;
                outcome = {Published::AlreadyThere, {}};
            } else if (!refusedStep(errno)) {
                done = true;
                outcome = failed(path, systemError(errno));
            } else {
                refusal = errno;
            }
        }
        if (!done && (steps & RenameIfAbsent) != 0) {
            done = true;
            if (entryExistsAt(folder, finalName.constData())) {
                outcome = {Published::AlreadyThere, {}};
            } else if (::renameat(folder, temporaryName.constData(), folder,
                                  finalName.constData()) == 0) {
                temporaryLeft = false;
            } else {
                outcome = failed(path, systemError(errno));
            }
        }
        if (!done)
            outcome = failed(path, systemError(refusal));
    }

    if (temporaryLeft)
        ::unlinkat(folder, temporaryName.constData(), 0);
    // The new name on disk too. Some file systems cannot sync a folder; the file is whole
    // either way, so that is no failure.
    if (outcome.result == Published::Written)
        ::fsync(folder);
    ::close(folder);
    return outcome;
}

#endif

} // namespace quarnel
