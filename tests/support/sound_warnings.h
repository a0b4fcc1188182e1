#pragma once

#include <QLoggingCategory>
#include <QStringList>
#include <QtGlobal>

namespace quarnel::test {

// Collects what the program's sound tells its log ("quarnel.sound") while it lives, passing
// every message on to the test's own log. One at a time: Qt's message handler is the process's.
class SoundWarnings final
{
public:
    SoundWarnings()
    {
        texts().clear();
        previous() = qInstallMessageHandler(&SoundWarnings::collect);
    }
    ~SoundWarnings() { qInstallMessageHandler(previous()); }
    SoundWarnings(const SoundWarnings &) = delete;
    SoundWarnings &operator=(const SoundWarnings &) = delete;

    [[nodiscard]] const QStringList &list() const { return texts(); }
    [[nodiscard]] qsizetype size() const { return texts().size(); }

private:
    static QStringList &texts()
    {
        static QStringList collected;
        return collected;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (context.category && qstrcmp(context.category, "quarnel.sound") == 0)
            texts().append(text);
        previous()(type, context, text);
    }
};

} // namespace quarnel::test
