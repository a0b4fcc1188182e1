/*
 * Checks answerCommandLine on argument lists held in memory, then the built program itself as a
 * child process. In `answers`, an empty expected start means answerCommandLine must return
 * nothing, which lets the program run; otherwise the answer's text must begin with the expected
 * start. initTestCase sets the application name and version that the in-process texts are compared
 * against. programAnswersWithoutADisplay instead takes the version from QUARNEL_TEST_VERSION,
 * because the child program is a separate process that carries its own version.
 */
#include "app/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using quarnel::answerCommandLine;

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void programAnswersWithoutADisplay_data();
    void programAnswersWithoutADisplay();
};

// This must run before `answers`: the expected "quarnel 1.2.3\n" rows only hold while this name
// and version are set in the test process.
void CommandLineTest::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("quarnel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
}

// The first element of each list stands in the program's own place, as a full path, a bare name or
// "./quarnel". These rows fix the order rule: a stray plain word before --help still gets the
// usage, but an unknown option before it means no answer at all.
void CommandLineTest::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Empty: the program runs.
    QTest::addColumn<QString>("answerStart");

    const QString usage = QStringLiteral("Usage: quarnel [options]\n");
    QTest::newRow("no arguments") << QStringList{"/usr/bin/quarnel"} << QString();
    QTest::newRow("--help") << QStringList{"/usr/bin/quarnel", "--help"} << usage;
    QTest::newRow("-h") << QStringList{"quarnel", "-h"} << usage;
    QTest::newRow("help after a stray word")
        << QStringList{"./quarnel", "pupil", "--help"} << usage;
    QTest::newRow("--version") << QStringList{"quarnel", "--version"}
                               << QStringLiteral("quarnel 1.2.3\n");
    QTest::newRow("-v") << QStringList{"quarnel", "-v"} << QStringLiteral("quarnel 1.2.3\n");
    // Unknown options are ignored, as every argument is: the program starts.
    QTest::newRow("unknown option") << QStringList{"quarnel", "--fullscreen"} << QString();
    QTest::newRow("unknown option before help")
        << QStringList{"quarnel", "--fullscreen", "--help"} << QString();
    // Even an option Qt's own parser would know must not be answered here; `answers` also checks
    // that the usage text never lists it.
    QTest::newRow("Qt's --help-all is not ours")
        << QStringList{"quarnel", "--help-all"} << QString();
    // Without dashes, "help" is only a word, so the program starts.
    QTest::newRow("a plain word") << QStringList{"quarnel", "help"} << QString();
    QTest::newRow("a file name") << QStringList{"quarnel", "/tmp/x.skin"} << QString();
}

void CommandLineTest::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, answerStart);

    // The answer is tested like an optional: false means the program runs, and otherwise its
    // `text` is what would be printed.
    const auto answer = answerCommandLine(arguments);
    if (answerStart.isEmpty()) {
        // The unexpected text goes into the failure message, so a wrong answer shows what was
        // printed.
        QVERIFY2(!answer, qPrintable(answer ? answer->text : QString()));
        return;
    }
    QVERIFY(answer);
    QVERIFY2(answer->text.startsWith(answerStart), qPrintable(answer->text));
    // The placeholder must already be replaced in the text the program prints.
    QVERIFY(!answer->text.contains(QLatin1String("<executable_name>")));
    if (answerStart.startsWith(QLatin1String("Usage"))) {
        QVERIFY(answer->text.contains(QLatin1String("--help")));
        QVERIFY(answer->text.contains(QLatin1String("--version")));
        QVERIFY(!answer->text.contains(QLatin1String("--help-all")));
    }
}

// The version comes from the build, not from initTestCase, which only affects this test process.
void CommandLineTest::programAnswersWithoutADisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("answerStart");
    QTest::newRow("--help") << QStringLiteral("--help") << QStringLiteral("Usage: quarnel ");
    QTest::newRow("--version") << QStringLiteral("--version")
                               << QStringLiteral("quarnel " QUARNEL_TEST_VERSION "\n");
}

// The real program, copied alone into a folder of its own: it answers on stdout and exits 0
// with no display to connect to, and neither writes its skin library nor opens a page.
void CommandLineTest::programAnswersWithoutADisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, answerStart);

    // A folder holding only the copied program lets the final entry list prove that nothing was
    // written beside it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("quarnel"));
    QVERIFY(QFile::copy(QStringLiteral(QUARNEL_PROGRAM), program));

    QProcess process;
    // With no display variables and xcb forced, any start of a window-system connection before
    // answering would fail, so the answer must come without one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A launcher that would leave a trace if the home page were opened.
    environment.insert(QStringLiteral("PATH"), folder.path());
    process.setProcessEnvironment(environment);
    // Anything written relative to the run directory lands in the folder and shows up in the final
    // list.
    process.setWorkingDirectory(folder.path());
    process.start(program, {option});
    // waitForFinished returns false when the 20 s run out, and that fails here.
    QVERIFY(process.waitForFinished(20000));

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY2(out.startsWith(answerStart), qPrintable(out));
    // Stderr must be empty as well, not merely free of errors.
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()), QString());
    // Hidden and system entries are listed too, so even a dot-file left behind fails the test.
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("quarnel")});
}

// The in-process checks need no GUI, so only a QCoreApplication is created.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
