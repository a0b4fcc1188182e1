#pragma once

// Creating a file that others may read the moment it appears: it is written whole under a
// temporary name in the same folder, synced, and only then given its final name, which it takes
// only if nobody else has taken it meanwhile. A reader never sees a short file under the final
// name, neither while the file is written nor after a crash or a power loss half-way.

#include "app/platform.h"

#include <QByteArrayView>
#include <QString>

namespace quarnel {

enum class Published {
    Written,      // the bytes are under the final name now, put there by this call
    AlreadyThere, // an entry of that name was there (or came meanwhile) and is left as it is
    Failed,       // nothing was placed; see the failure text
};

struct PublishOutcome
{
    Published result = Published::Failed;
    // For Failed: the path and the system's error, as one line for stderr.
    QString failure;
};

// Writes `bytes` as a new file at `path`, readable by everyone like an installed file. The
// temporary file has no name at all where the system allows (Linux), else a dot in front of the
// final name and a random ending; it never stays behind, except when the process is killed
// before it could remove it. `sync` stands in for the system's sync (tests).
[[nodiscard]] PublishOutcome publishNewFile(const QString &path, QByteArrayView bytes,
                                            platform::SyncToDisk sync = platform::syncToDisk);

} // namespace quarnel
