// The program's library search once restrictLibrarySearch() has run, as main() runs it first:
// a library planted in the working directory is never loaded by its bare name, whichever way
// the name is handed to the loader.
#include "app/platform.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

#include <qt_windows.h>

#include <memory>

namespace {

// What the planted library leaves in the working directory when it is loaded.
const QString loadedMark = QStringLiteral("planted-library-loaded");

HMODULE loadFile(const QString &path)
{
    return LoadLibraryW(reinterpret_cast<const wchar_t *>(path.utf16()));
}

} // namespace

class TestLibrarySearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        quarnel::platform::restrictLibrarySearch();
        QVERIFY(m_folder.isValid());
        for (const char *name : {"planted.dll", "planted-by-path.dll"}) {
            QVERIFY(QFile::copy(QStringLiteral(QUARNEL_PLANTED_LIBRARY),
                                m_folder.filePath(QString::fromLatin1(name))));
        }
        QVERIFY(QDir::setCurrent(m_folder.path()));
    }

    // The fixture tells a load: by its full path the planted library loads and leaves its
    // mark. (A name of its own, so that the loads by bare name below find nothing loaded.)
    void aLoadLeavesTheMark()
    {
        const QString path =
            QDir::toNativeSeparators(m_folder.filePath(QStringLiteral("planted-by-path.dll")));
        const HMODULE module = loadFile(path);
        QVERIFY(module != nullptr);
        FreeLibrary(module);
        QVERIFY(QFile::exists(loadedMark));
        QVERIFY(QFile::remove(loadedMark));
    }

    void aBareNameFromTheWorkingDirectoryDoesNotLoad_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("LoadLibraryW") << QStringLiteral("LoadLibraryW");
        QTest::newRow("LoadLibraryExW, no flags") << QStringLiteral("LoadLibraryExW");
        QTest::newRow("loadLibraryByName") << QStringLiteral("loadLibraryByName");
    }

    void aBareNameFromTheWorkingDirectoryDoesNotLoad()
    {
        QFETCH(QString, how);
        bool loaded = false;
        if (how == u"loadLibraryByName") {
            const std::unique_ptr<QLibrary> library =
                quarnel::platform::loadLibraryByName(QStringLiteral("planted"));
            loaded = library != nullptr;
            if (library)
                library->unload();
        } else {
            const HMODULE module = how == u"LoadLibraryW"
                                       ? LoadLibraryW(L"planted.dll")
                                       : LoadLibraryExW(L"planted.dll", nullptr, 0);
            loaded = module != nullptr;
            if (module)
                FreeLibrary(module);
        }
        // Left clean for the next row whatever happened.
        const bool marked = QFile::remove(loadedMark);
        QVERIFY(!loaded);
        QVERIFY(!marked);
    }

private:
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestLibrarySearch)
#include "tst_library_search.moc"
