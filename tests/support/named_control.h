#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

namespace quarnel::test {

// The control of `window` with this objectName, spelt in UTF-8 as the window tables spell it.
// A missing one comes back null and is named on stderr, so that the failure a line later says
// which control it was.
template<typename T = QWidget>
[[nodiscard]] T *child(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromUtf8(name));
    if (!found)
        qWarning("no control %s", name);
    return found;
}

} // namespace quarnel::test
