#pragma once

#include "sound/tick_queue.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QTest>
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

// Runs a drill's ticks, a problem every 300 ms, through `queue`, whose output cannot play on
// this machine: each tick is asked for anew and dropped, and the reason is told once, starting
// with `told`. Check QTest::currentTestFailed() after it.
inline void dropADrillTellingOnce(sound::TickQueue &queue, const QString &told)
{
    const SoundWarnings warnings;
    queue.getReady();
    QTest::qWait(500);
    for (int asked = 1; asked <= 5; ++asked) {
        queue.play();
        QTRY_COMPARE_WITH_TIMEOUT(queue.startedCount() + queue.droppedCount(), asked, 5000);
        QTest::qWait(300);
    }
    QCOMPARE(queue.startedCount(), 0);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.list().constFirst().startsWith(told),
             qPrintable(warnings.list().constFirst()));
}

} // namespace quarnel::test
