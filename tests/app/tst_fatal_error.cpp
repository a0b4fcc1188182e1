// The fatal-error box: its text, and the real box in a child process (it ends the process):
// what it looks like, that nothing of the program runs while it is up, and exit code -1.
// Out-of-memory goes through the same box with the size asked for.
#include "app/fatal_error.h"
#include "child_process.h"

#include <QTest>

#include <limits>

using namespace quarnel::testing;

class FatalErrorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textFollowsCodeAndMessage_data();
    void textFollowsCodeAndMessage();
    void realBoxStopsTheProgramAndEndsWithMinusOne_data();
    void realBoxStopsTheProgramAndEndsWithMinusOne();
    void withoutAWindowSystemTheTextGoesToStderr();
    void failedAllocationShowsTheSizeAskedFor();
    void nothrowAllocationAnswersNullWithoutABox();
    void alignedAllocationNeverWraps_data();
    void alignedAllocationNeverWraps();
    void memoryGoneStillEndsWithMinusOne_data();
    void memoryGoneStillEndsWithMinusOne();

private:
    ChildRun runHelper(const QStringList &arguments, const QString &asanOptions = {},
                       const QString &platformName = QStringLiteral("offscreen"));

    QTemporaryDir m_folder;
    QString m_program;
};

void FatalErrorTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_program = installHelperAsProgram(m_folder.path());
    QVERIFY(!m_program.isEmpty());
}

ChildRun FatalErrorTest::runHelper(const QStringList &arguments, const QString &asanOptions,
                                   const QString &platformName)
{
    QProcessEnvironment environment = childEnvironment(m_folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platformName);
    if (!asanOptions.isEmpty()) {
        const QString inherited = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           inherited.isEmpty() ? asanOptions : inherited + u':' + asanOptions);
    }
    if (platformName == u"xcb") {
        // A real X server for a real window; xvfb-run picks a free display.
        return runChild(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
                        QStringList{QStringLiteral("-a"), m_program} + arguments, m_folder.path(),
                        environment);
    }
    return runChild(m_program, arguments, m_folder.path(), environment);
}

void FatalErrorTest::textFollowsCodeAndMessage_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("neither") << 0 << QString() << QStringLiteral("运行时出错!\r\n\r\n");
    QTest::newRow("message only") << 0 << QStringLiteral("分配 12 字节内存失败!")
                                  << QStringLiteral(
                                         "运行时出错!\r\n\r\n错误信息：分配 12 字节内存失败!\r\n");
    QTest::newRow("code only") << 5 << QString()
                               << QStringLiteral("运行时出错!\r\n\r\n错误代码：5\r\n\r\n");
    QTest::newRow("negative code and message")
        << -2147483647 - 1 << QStringLiteral("x")
        << QStringLiteral("运行时出错!\r\n\r\n错误代码：-2147483648\r\n\r\n错误信息：x\r\n");
}

void FatalErrorTest::textFollowsCodeAndMessage()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(quarnel::fatalErrorText(code, message), text);
}

void FatalErrorTest::realBoxStopsTheProgramAndEndsWithMinusOne_data()
{
    QTest::addColumn<QString>("platformName");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shownText");

    QTest::newRow("message") << "offscreen" << 0 << QStringLiteral("坏了")
                             << QStringLiteral("运行时出错!\\r\\n\\r\\n错误信息：坏了\\r\\n");
    QTest::newRow("code and message")
        << "offscreen" << 3 << QStringLiteral("坏了")
        << QStringLiteral("运行时出错!\\r\\n\\r\\n错误代码：3\\r\\n\\r\\n错误信息：坏了\\r\\n");
    QTest::newRow("on an X server")
        << "xcb" << 0 << QStringLiteral("坏了")
        << QStringLiteral("运行时出错!\\r\\n\\r\\n错误信息：坏了\\r\\n");
}

void FatalErrorTest::realBoxStopsTheProgramAndEndsWithMinusOne()
{
    QFETCH(QString, platformName);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, shownText);

    if (platformName == u"xcb" &&
        QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        QSKIP("needs xvfb-run for an X server");
    const ChildRun run =
        runHelper({QStringLiteral("fatal"), QString::number(code), message}, {}, platformName);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 255);

    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    const auto showing = lines.indexOf(QStringLiteral("showing"));
    QVERIFY2(showing > 0 && lines.first() == u"tick", qPrintable(run.out)); // the timer did run
    QCOMPARE(
        lines.mid(showing + 1),
        (QStringList{QStringLiteral("box up: visible=1 modal=application parent=none"),
                     QStringLiteral("box caption=错误 icon=error buttons=ok text=") + shownText}));
    // Up for 300 ms while the timer wanted to tick every 10 ms and a queued call waited: no
    // handler of the program ran, and nothing after the box either.
}

void FatalErrorTest::withoutAWindowSystemTheTextGoesToStderr()
{
    const ChildRun run = runHelper({QStringLiteral("fatal-no-app")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 255);
    QVERIFY2(run.err.endsWith(
                 QStringLiteral("运行时出错!\r\n\r\n错误代码：7\r\n\r\n错误信息：no window\r\n")),
             qPrintable(run.err));
}

void FatalErrorTest::failedAllocationShowsTheSizeAskedFor()
{
    // Sanitizer builds have their own allocator; it must answer null here, as malloc does.
    const ChildRun run =
        runHelper({QStringLiteral("oom")}, QStringLiteral("allocator_may_return_null=1"));
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 255);
    QVERIFY2(run.out.contains(QStringLiteral(
                 "box caption=错误 icon=error buttons=ok text=运行时出错!\\r\\n\\r\\n"
                 "错误信息：分配 4611686018427387904 字节内存失败!\\r\\n\n")),
             qPrintable(run.out + run.err));
    QVERIFY(!run.out.contains(QStringLiteral("allocated")));
}

void FatalErrorTest::nothrowAllocationAnswersNullWithoutABox()
{
    const ChildRun run =
        runHelper({QStringLiteral("oom-nothrow")}, QStringLiteral("allocator_may_return_null=1"));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("null\n"));
}

void FatalErrorTest::alignedAllocationNeverWraps_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("seen"); // stdout, after the box line's prefix when there is one

    constexpr auto max = std::numeric_limits<std::size_t>::max();
    const auto text = [](std::size_t value) { return QString::number(value); };
    // Rounded up to the alignment, these sizes pass the largest size_t and wrap to a few bytes.
    QTest::newRow("max - 8, aligned to 64, nothrow")
        << text(max - 8) << QStringLiteral("64") << QStringLiteral("nothrow")
        << QStringLiteral("null\n");
    QTest::newRow("max, aligned to 16, nothrow")
        << text(max) << QStringLiteral("16") << QStringLiteral("nothrow")
        << QStringLiteral("null\n");
    QTest::newRow("max - 4094, aligned to 4096, nothrow")
        << text(max - 4094) << QStringLiteral("4096") << QStringLiteral("nothrow")
        << QStringLiteral("null\n");
    QTest::newRow("max - 8, aligned to 64: the box with the size asked for")
        << text(max - 8) << QStringLiteral("64") << QStringLiteral("throw")
        << QStringLiteral("错误信息：分配 %1 字节内存失败!").arg(max - 8);
    QTest::newRow("a small block still comes whole")
        << QStringLiteral("100") << QStringLiteral("64") << QStringLiteral("throw")
        << QStringLiteral("allocated ");
}

void FatalErrorTest::alignedAllocationNeverWraps()
{
    QFETCH(QString, size);
    QFETCH(QString, alignment);
    QFETCH(QString, form);
    QFETCH(QString, seen);

    const ChildRun run = runHelper({QStringLiteral("new-aligned"), size, alignment, form},
                                   QStringLiteral("allocator_may_return_null=1"));
    QVERIFY2(run.finished, qPrintable(run.err));
    QVERIFY2(run.out.contains(seen), qPrintable(run.out + run.err));
    if (seen.startsWith(u'错')) {
        QCOMPARE(run.exitCode, 255);
        QVERIFY(!run.out.contains(QStringLiteral("allocated")));
    } else {
        QCOMPARE(run.exitCode, 0);
    }
    if (seen.startsWith(QStringLiteral("allocated"))) {
        // At least the 100 bytes asked for.
        const qsizetype at = run.out.indexOf(QStringLiteral("allocated "));
        QVERIFY(run.out.mid(at + 10).trimmed().toULongLong() >= 100);
    }
}

void FatalErrorTest::memoryGoneStillEndsWithMinusOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("box");

    // Heap and address space taken down to the last byte: the box has the reserve alone.
    QTest::newRow("address space used up with a window up: the reserve gives the box room")
        << QStringList{QStringLiteral("oom-window"), QStringLiteral("default")}
        << QStringLiteral("65536") << true;
    QTest::newRow("address space used up with a window up, no reserve: one plain line on stderr")
        << QStringList{QStringLiteral("oom-window"), QStringLiteral("0")} << QStringLiteral("65536")
        << false;
    QTest::newRow("the box itself runs out: one plain line on stderr")
        << QStringList{QStringLiteral("oom-in-box")} << QStringLiteral("4611686018427387904")
        << false;
}

// Memory gone: the report must not end in terminate (134) or a crash but in the box, or
// failing that a plain line with the same text, and -1 either way.
void FatalErrorTest::memoryGoneStillEndsWithMinusOne()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, size);
    QFETCH(bool, box);
#if defined(__SANITIZE_ADDRESS__)
    // ASan's allocator reserves its own address space at start and waits out a cap on the
    // rest (the child hung for the full minute), so the heap cannot be run dry that way.
    if (arguments.first() == u"oom-window")
        QSKIP("address space caps do not run ASan's heap dry");
#endif

    const ChildRun run = runHelper(arguments, QStringLiteral("allocator_may_return_null=1"));
    QVERIFY2(run.finished, qPrintable(run.out + run.err));
    QCOMPARE(run.exitCode, 255);
    const QString text =
        QStringLiteral("运行时出错!\r\n\r\n错误信息：分配 %1 字节内存失败!\r\n").arg(size);
    if (box) {
        QVERIFY2(run.out.contains(
                     QStringLiteral("box caption=错误 icon=error buttons=ok text=") +
                     QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n"))),
                 qPrintable(run.out + run.err));
    } else {
        QVERIFY2(!run.out.contains(QStringLiteral("box ")), qPrintable(run.out));
        QVERIFY2(run.err.endsWith(text), qPrintable(run.err));
    }
}

QTEST_GUILESS_MAIN(FatalErrorTest)
#include "tst_fatal_error.moc"
