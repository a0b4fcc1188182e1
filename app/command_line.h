#pragma once

#include <QStringList>

#include <optional>

namespace quarnel {

// What a user who asks `quarnel --help` or `quarnel --version` gets: the answer for stdout, or
// nothing when the program should just run. Every other argument is ignored, as the program
// has no options of its own. Parsed before any window system is touched, so it answers on a
// machine without a display too.
struct CommandLineAnswer
{
    QString text;
};

[[nodiscard]] std::optional<CommandLineAnswer> answerCommandLine(const QStringList &arguments);

} // namespace quarnel
