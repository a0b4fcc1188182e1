// Linux and macOS; no build here compiles the macOS case, which has no rename with no-replace
// and goes on to link().
#include "app/file_publish.h"
#include "app/file_publish_detail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarnel {

namespace {

using publish_detail::failed;
using publish_detail::PublishCall;
using publish_detail::temporaryNameFor;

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

} // namespace

PublishOutcome publishNewFile(const QString &path, QByteArrayView bytes, PublishSteps steps)
{
    return publish_detail::publishNewFileFailing(path, bytes, steps, PublishCall::None, 0);
}

PublishOutcome publish_detail::publishNewFileFailing(const QString &path, QByteArrayView bytes,
                                                     PublishSteps steps, PublishCall failing,
                                                     int failingError)
{
    // The call made, unless it is the one a test makes fail.
    const auto made = [&](PublishCall call, auto &&systemCall) {
        if (call != failing)
            return systemCall();
        errno = failingError;
        return -1;
    };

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
    if (!writeAll(fd, bytes) || made(PublishCall::SyncFile, [&] { return ::fsync(fd); }) != 0)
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
        // One way of taking the final name without replacing. After a link the temporary name
        // is still there to remove; after a rename it is gone.
        const auto tryStep = [&](PublishStep step, auto &&call) {
            if (done || !steps.testFlag(step))
                return;
            if (call() == 0) {
                done = true;
                temporaryLeft = step == PublishStep::HardLink;
            } else if (errno == EEXIST) {
                done = true;
                outcome = {Published::AlreadyThere, {}};
            } else if (!refusedStep(errno)) {
                done = true;
                outcome = failed(path, systemError(errno));
            } else {
                refusal = errno;
            }
        };
#if defined(RENAME_NOREPLACE)
        tryStep(PublishStep::RenameNoReplace, [&] {
            return made(PublishCall::RenameNoReplace, [&] {
                return ::renameat2(folder, temporaryName.constData(), folder, finalName.constData(),
                                   RENAME_NOREPLACE);
            });
        });
#endif
        tryStep(PublishStep::HardLink, [&] {
            return made(PublishCall::HardLink, [&] {
                return ::linkat(folder, temporaryName.constData(), folder, finalName.constData(),
                                0);
            });
        });
        if (!done && steps.testFlag(PublishStep::RenameIfAbsent)) {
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

} // namespace quarnel
