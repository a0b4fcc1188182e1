// The main window's tick, loaded from the tick module with the first play: what a good
// module gives, and what a broken installation leaves (a drill without sound, said once).
#include "ui/deferred_tick_sound.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using quarnel::ui::DeferredTickSound;
using quarnel::ui::tickModulePath;

class DeferredTickSoundTest : public QObject
{
    Q_OBJECT

private slots:
    void loadsWithTheFirstPlayNotBefore();
    void brokenModuleLeavesTheDrillSilent_data();
    void brokenModuleLeavesTheDrillSilent();

private:
    QTemporaryDir m_dir;
};

void DeferredTickSoundTest::loadsWithTheFirstPlayNotBefore()
{
    // The test's copy of the module lies beside it, as the program's lies beside the program.
    QVERIFY2(QFile::exists(tickModulePath()), qPrintable(tickModulePath()));
    DeferredTickSound tick(QByteArray("not a WAV"), tickModulePath());
    QTest::qWait(10);
    QVERIFY(!tick.isLoaded());

    tick.play();
    tick.play();
    // Not in the call: the caller goes on at once, and the module comes from the event loop.
    QVERIFY(!tick.isLoaded());
    QTRY_VERIFY(tick.isLoaded());
    QVERIFY(tick.findChild<QObject *>());
    tick.play();
}

void DeferredTickSoundTest::brokenModuleLeavesTheDrillSilent_data()
{
    QVERIFY(m_dir.isValid());
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("quarnel-tick.so")) << "";

    const QString folder = m_dir.filePath(QStringLiteral("folder/quarnel-tick.so"));
    QDir().mkpath(folder);
    QTest::newRow("a folder in its place") << folder << "";

    const QString text = m_dir.filePath(QStringLiteral("text/quarnel-tick.so"));
    QDir().mkpath(QFileInfo(text).path());
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a library\n");
    file.close();
    QTest::newRow("a foreign file") << text << "";

    const QString gif =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqgif.so");
    if (QFile::exists(gif))
        QTest::newRow("another Qt plugin") << gif << "is not a tick module";
}

void DeferredTickSoundTest::brokenModuleLeavesTheDrillSilent()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);

    DeferredTickSound tick(QByteArray("RIFF"), path);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Quarnel: no tick sound: .*") +
                                            QRegularExpression::escape(reason)));
    // Said once, however many ticks follow.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("no tick sound")));
    tick.play();
    tick.play();
    QTest::qWait(20);
    tick.play();
    QTest::qWait(20);
    QVERIFY(!tick.isLoaded());
    QVERIFY(!tick.findChild<QObject *>());
}

QTEST_GUILESS_MAIN(DeferredTickSoundTest)
#include "tst_deferred_tick_sound.moc"
