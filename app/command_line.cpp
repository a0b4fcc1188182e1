#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace quarnel {

std::optional<CommandLineAnswer> answerCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "quarnel", "A drill for splitting numbers up to 20 into two parts."));
    // Our own help option: Qt's adds --help-all, which lists Qt's own options that a run
    // never reads.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("quarnel", "Show this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    // parse(), not process(): an option we do not know must start the program as before, not
    // end it with a message.
    if (!parser.parse(arguments))
        return std::nullopt;

    if (parser.isSet(help)) {
        // helpText() names the program after an application object's path, or with a
        // placeholder before there is one; the user typed its file name.
        QString text = parser.helpText();
        const QString name = arguments.isEmpty() ? QCoreApplication::applicationName()
                                                 : QFileInfo(arguments.constFirst()).fileName();
        text.replace(0, text.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: %1 [options]").arg(name));
        return CommandLineAnswer{text};
    }
    if (parser.isSet(version)) {
        return CommandLineAnswer{QCoreApplication::applicationName() + QLatin1Char(' ') +
                                 QCoreApplication::applicationVersion() + QLatin1Char('\n')};
    }
    return std::nullopt;
}

} // namespace quarnel
