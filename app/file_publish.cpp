#include "app/file_publish.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace quarnel {

namespace {

PublishOutcome failed(const QString &path, const QString &error)
{
    return {Published::Failed, QDir::toNativeSeparators(path) + QStringLiteral(": ") + error};
}

} // namespace

PublishOutcome publishNewFile(const QString &path, QByteArrayView bytes, platform::SyncToDisk sync)
{
    const QFileInfo target(path);
    QTemporaryFile file(
        target.dir().filePath(u'.' + target.fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open())
        return failed(path, file.errorString());
    // QTemporaryFile keeps its files to their owner; this one is loaded by whoever runs the
    // program.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Written to the end, so that a write cut short is asked again and says why.
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 done = file.write(bytes.data() + written, bytes.size() - written);
        if (done <= 0)
            return failed(path, file.errorString());
        written += done;
    }
    if (!file.flush())
        return failed(path, file.errorString());
    // On disk before it has a name that others take as complete.
    if (const QString error = sync(file); !error.isEmpty())
        return failed(path, error);

    // Renamed while still open: then QTemporaryFile never falls back to copying into the final
    // name (QFile::rename does, truncating what another instance just placed), and it takes the
    // name with a link or a rename that refuses to replace wherever the file system offers one.
    if (!file.rename(path)) {
        if (platform::entryExists(path))
            return {Published::AlreadyThere, {}};
        return failed(path, file.errorString());
    }
    // It would remove the file under its new name otherwise.
    file.setAutoRemove(false);
    return {Published::Written, {}};
}

} // namespace quarnel
