// What the shell is handed to open a web address: the exact call to ShellExecuteW, seen
// through the test's own import table. The shell adds a missing "http://" by itself on some
// systems (Wine's does), so only the call can show that the program hands it the scheme.
#include "app/platform.h"
#include "import_patch.h"

#include <QList>
#include <QTest>

#include <qt_windows.h>
#include <shellapi.h>

#include <cstdint>

namespace {

struct ShellCall
{
    QString verb;
    QString file;
    bool parameters = false;
    bool folder = false;
    int show = 0;
};

QList<ShellCall> shellCalls;

HINSTANCE WINAPI recordShellExecute(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                    LPCWSTR folder, INT show)
{
    const auto text = [](LPCWSTR value) {
        return value == nullptr ? QString() : QString::fromWCharArray(value);
    };
    shellCalls.append({text(verb), text(file), parameters != nullptr, folder != nullptr, show});
    // Above 32: done, as the shell answers when a browser took the address.
    return reinterpret_cast<HINSTANCE>(std::intptr_t{42});
}

} // namespace

class TestOpenWithSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(quarnel::testing::replaceImport(GetModuleHandleW(nullptr), "shell32.dll",
                                                "ShellExecuteW",
                                                reinterpret_cast<void *>(&recordShellExecute)));
    }

    void theShellIsHandedTheAddressWithItsScheme_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("handed");
        QTest::newRow("no scheme")
            << QStringLiteral("quarnel.example") << QStringLiteral("http://quarnel.example");
        QTest::newRow("no scheme, a path") << QStringLiteral("www.example.org/a/b.html")
                                           << QStringLiteral("http://www.example.org/a/b.html");
        QTest::newRow("a scheme of its own") << QStringLiteral("https://quarnel.example/")
                                             << QStringLiteral("https://quarnel.example/");
    }

    void theShellIsHandedTheAddressWithItsScheme()
    {
        QFETCH(QString, address);
        QFETCH(QString, handed);
        shellCalls.clear();
        quarnel::platform::openWebAddress(address);
        QCOMPARE(shellCalls.size(), 1);
        const ShellCall &call = shellCalls.constFirst();
        QCOMPARE(call.file, handed);
        QCOMPARE(call.verb, QStringLiteral("open"));
        QVERIFY(!call.parameters);
        QVERIFY(!call.folder);
        QCOMPARE(call.show, SW_SHOWNORMAL);
    }
};

QTEST_GUILESS_MAIN(TestOpenWithSystem)
#include "tst_open_with_system.moc"
