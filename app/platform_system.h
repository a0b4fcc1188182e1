#pragma once

// What each platform_<system>.cpp gives the portable platform.cpp.

#include <QLoggingCategory>
#include <QString>

#include <memory>

class QLibrary;

namespace quarnel::platform {

// Silent unless asked for (QT_LOGGING_RULES="quarnel.platform.debug=true"): the program
// reports none of these failures, but a developer may want to see why a library did not load.
Q_DECLARE_LOGGING_CATEGORY(platformLog)

// Loads the library; null, with the loader's reason on platformLog, when it does not load.
[[nodiscard]] std::unique_ptr<QLibrary> loaded(std::unique_ptr<QLibrary> library);

// Hands the address to the system's URL handler; the real end of openWebAddress.
void openWithSystem(const QString &address);

} // namespace quarnel::platform
