#pragma once

#include <QByteArray>
#include <QString>

namespace quarnel::sound {

// The tick's WAV file as the program carries it, from the Qt resource `resourcePath`: never
// from a file on the machine, so the outputs that take it apart see the program's own bytes
// alone. Empty, and told through soundLog, when it cannot be read.
[[nodiscard]] QByteArray embeddedTickFile(const QString &resourcePath);

} // namespace quarnel::sound
