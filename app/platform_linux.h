#pragma once

// The Linux pieces of the platform layer that take their input from outside the process, open
// to tests with other input.

#include <QByteArray>
#include <QString>

#include <optional>

namespace quarnel::platform {

// The folder of the file that the symbolic link `link` names (/proc/self/exe for the program),
// without a trailing separator. None when the link cannot be read or names no absolute path.
[[nodiscard]] std::optional<QString> folderOfLinkTarget(const QByteArray &link);

// The full path of the URL launcher xdg-open in the first absolute folder of `searchPath` (a
// PATH value) that holds an executable of that name; empty when none does. Empty and relative
// entries are skipped: the system reads them against the working directory.
[[nodiscard]] QString urlLauncherPath(const QByteArray &searchPath);

} // namespace quarnel::platform
