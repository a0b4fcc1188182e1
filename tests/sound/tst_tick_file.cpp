// The tick's bytes come from the program's own resources and from nowhere else: a path to a
// file on disk, even one holding the very same WAV, gives nothing.
#include "assets/embedded_assets.h"
#include "sound/tick_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using quarnel::sound::embeddedTickFile;

class TickFileTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheProgramsResourcesAlone_data();
    void readsTheProgramsResourcesAlone();

private:
    QTemporaryDir m_dir;
};

void TickFileTest::readsTheProgramsResourcesAlone_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("read");

    const QString resource = quarnel::assetPath(quarnel::Asset::TickSound);
    QVERIFY(m_dir.isValid());
    const QString onDisk = m_dir.filePath(QStringLiteral("tick.wav"));
    QVERIFY(QFile::copy(resource, onDisk));

    QTest::newRow("the tick's resource") << resource << true;
    QTest::newRow("the same WAV on disk") << onDisk << false;
    QTest::newRow("a resource that is not there") << QStringLiteral(":/assets/none.wav") << false;
}

void TickFileTest::readsTheProgramsResourcesAlone()
{
    QFETCH(QString, path);
    QFETCH(bool, read);

    const QByteArray bytes = embeddedTickFile(path);
    if (!read) {
        QVERIFY(bytes.isEmpty());
        return;
    }
    QFile resource(path);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QVERIFY(bytes.startsWith("RIFF"));
    QCOMPARE(bytes, resource.readAll());
}

QTEST_GUILESS_MAIN(TickFileTest)
#include "tst_tick_file.moc"
