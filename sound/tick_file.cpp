#include "sound/tick_file.h"

#include "sound/sound_log.h"

#include <QFile>

namespace quarnel::sound {

QByteArray embeddedTickFile(const QString &resourcePath)
{
    // QFile reads the program's resources under paths that begin with ':', and files on disk
    // under any other.
    if (!resourcePath.startsWith(u':')) {
        qCWarning(soundLog) << "the tick is not one of the program's resources:" << resourcePath;
        return {};
    }
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(soundLog) << "the tick cannot be read from" << resourcePath;
        return {};
    }
    return file.readAll();
}

} // namespace quarnel::sound
