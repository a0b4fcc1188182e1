#pragma once

// Creating a file that others may read the moment it appears: it is written whole under a
// temporary name in the same folder, synced, and only then given its final name, which it takes
// only if nobody else has taken it meanwhile. A reader never sees a short file under the final
// name, neither while the file is written nor after a crash or a power loss half-way.

#include <QByteArrayView>
#include <QFlags>
#include <QString>

namespace quarnel {

enum class Published {
    Written,      // the bytes are under the final name now, put there by this call
    AlreadyThere, // an entry of that name was there (or came meanwhile) and is left as it is
    Failed,       // nothing was placed; see the failure text
};

// The ways of giving the temporary file its final name without replacing what is there, in the
// order they are tried. A file system that refuses one (rename with no-replace gives EINVAL on
// NFS, 9p and many FUSE systems; link gives EPERM on FAT and exFAT) is asked the next way.
enum class PublishStep {
    RenameNoReplace = 0x1,
    HardLink = 0x2,
    // A rename that would replace, made only after seeing that the final name is still absent.
    // Two writers may race between the look and the rename; both files are whole, so the one
    // left standing is as good as the other.
    RenameIfAbsent = 0x4,
};
Q_DECLARE_FLAGS(PublishSteps, PublishStep)
Q_DECLARE_OPERATORS_FOR_FLAGS(PublishSteps)

inline constexpr PublishSteps allPublishSteps{PublishStep::RenameNoReplace, PublishStep::HardLink,
                                              PublishStep::RenameIfAbsent};

struct PublishOutcome
{
    Published result = Published::Failed;
    // For Failed: the path and the system's error, as one line for stderr.
    QString failure;
};

// Writes `bytes` as a new file at `path`. The temporary file is named after the final one with a
// dot in front and a random ending, so that it is hidden where dot files are; it never stays
// behind, except when the process is killed before it could remove it. `steps` leaves out ways
// of publishing, as a file system that refuses them would (tests).
[[nodiscard]] PublishOutcome publishNewFile(const QString &path, QByteArrayView bytes,
                                            PublishSteps steps = allPublishSteps);

} // namespace quarnel
