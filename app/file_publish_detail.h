#pragma once

// What publishing a new file does alike on every system: the temporary file's name and the
// failure text. The system's own steps are in file_publish_posix.cpp and file_publish_windows.cpp.
// Linux and macOS also let a test make one of their system calls fail.

#include "app/file_publish.h"

#include <QDir>
#include <QRandomGenerator>

namespace quarnel::publish_detail {

// ".SkinH_EL.dll.3f9a0c71d2e4": 48 random bits, so that instances starting together never pick
// the same name.
inline QString temporaryNameFor(const QString &finalName)
{
    const quint64 random = QRandomGenerator::system()->generate64() & 0xffff'ffff'ffffu;
    return u'.' + finalName + u'.' + QString::number(random, 16).rightJustified(12, u'0');
}

inline PublishOutcome failed(const QString &path, const QString &error)
{
    return {Published::Failed, QDir::toNativeSeparators(path) + QStringLiteral(": ") + error};
}

#if !defined(_WIN32)
// The system calls of publishing that a failing disk or a refusing file system makes fail.
enum class PublishCall {
    None,
    SyncFile,
    RenameNoReplace,
    HardLink,
};

// publishNewFile, with `call` failing with `error` instead of being made (tests): what follows
// that error is what follows it from the system.
[[nodiscard]] PublishOutcome publishNewFileFailing(const QString &path, QByteArrayView bytes,
                                                   PublishSteps steps, PublishCall call, int error);
#endif

} // namespace quarnel::publish_detail
