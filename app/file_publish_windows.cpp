// Windows. No build here compiles this file: Quarnel is built and tested on Linux only.
#include "app/file_publish.h"
#include "app/file_publish_detail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <qt_windows.h>

#include <algorithm>

namespace quarnel {

namespace {

using publish_detail::failed;
using publish_detail::temporaryNameFor;

// Gives the system's message text and the numeric code together.
QString systemError(DWORD code)
{
    return QStringLiteral("%1 (error %2)").arg(qt_error_string(static_cast<int>(code))).arg(code);
}

const wchar_t *native(const QString &path)
{
    // On Windows wchar_t is 16 bits, like QChar. The pointer lives only as long as the QString it
    // comes from.
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

} // namespace

PublishOutcome publishNewFile(const QString &path, QByteArrayView bytes, PublishSteps steps)
{
    const QFileInfo target(path);
    const QString finalPath = QDir::toNativeSeparators(target.absoluteFilePath());
    const QString temporary = QDir::toNativeSeparators(
        target.absoluteDir().filePath(temporaryNameFor(target.fileName())));

    // CREATE_NEW fails when the temporary name already exists, and share mode 0 keeps other
    // openers out while the file is written.
    const HANDLE file = CreateFileW(native(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failed(path, systemError(GetLastError()));
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    DWORD error = ERROR_SUCCESS;
    while (left > 0 && error == ERROR_SUCCESS) {
        DWORD written = 0;
        // At most 1 MiB (1 << 20 bytes) per call, so the count fits a DWORD. For example, 2.5 MiB
        // takes three writes: 1 MiB, 1 MiB and 0.5 MiB.
        const auto chunk = static_cast<DWORD>(std::min<qsizetype>(left, 1 << 20));
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
        data += written;
        left -= written;
    }
    // Flushing comes before the move, so the data are on disk before the file can appear under its
    // final name.
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file))
        error = GetLastError();
    CloseHandle(file);

    PublishOutcome outcome{Published::Written, {}};
    if (error != ERROR_SUCCESS) {
        outcome = failed(path, systemError(error));
    } else if (!steps.testAnyFlags(PublishStep::RenameNoReplace | PublishStep::RenameIfAbsent)) {
        // The only way this code publishes is a move that refuses to replace, so steps that allow
        // neither rename flag are refused.
        outcome = failed(path, systemError(ERROR_NOT_SUPPORTED));
    } else if (!MoveFileExW(native(temporary), native(finalPath), MOVEFILE_WRITE_THROUGH)) {
        // Without MOVEFILE_REPLACE_EXISTING the move never replaces.
        error = GetLastError();
        // A target that already exists is not a failure: the file that is already there counts as
        // published.
        outcome = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
                      ? PublishOutcome{Published::AlreadyThere, {}}
                      : failed(path, systemError(error));
    }
    // Every outcome except Written leaves the temporary file behind, so it is deleted here; the
    // result of the delete is ignored.
    if (outcome.result != Published::Written)
        DeleteFileW(native(temporary));
    return outcome;
}

} // namespace quarnel
