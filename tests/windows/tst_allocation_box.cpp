// The memory failure box on Windows, in a child process (it ends the process): a failure in
// the program's own operator new names the bytes asked for; one inside a Qt DLL, which
// allocates through libstdc++-6.dll's operator new and so never tells the size, shows the box
// with no message, never a size that was not asked for. Either way the process ends with -1.
#include <QProcess>
#include <QTest>

class TestAllocationBox : public QObject
{
    Q_OBJECT

private slots:
    void theBoxSaysNothingFalse_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        QTest::newRow("in the program")
            << QStringLiteral("program")
            << QStringLiteral("box up: visible=1 modal=application parent=none\n"
                              "box caption=错误 icon=error buttons=ok text=运行时出错!\\r\\n\\r\\n"
                              "错误信息：分配 4611686018427387904 字节内存失败!\\r\\n\n")
            << QString();
        QTest::newRow("inside Qt6Core.dll")
            << QStringLiteral("qt")
            << QStringLiteral(
                   "box up: visible=1 modal=application parent=none\n"
                   "box caption=错误 icon=error buttons=ok text=运行时出错!\\r\\n\\r\\n\n")
            << QString();
        // The box itself runs out: the plain line on stderr follows the box's rule.
        QTest::newRow("inside Qt6Core.dll, then in the box")
            << QStringLiteral("qt-in-box") << QString() << QStringLiteral("运行时出错!\r\n\r\n");
    }

    void theBoxSaysNothingFalse()
    {
        QFETCH(QString, where);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QProcess process;
        process.start(QStringLiteral(QUARNEL_ALLOCATION_BOX), {where});
        QVERIFY(process.waitForFinished(60'000));
        const QString printed = QString::fromUtf8(process.readAllStandardOutput());
        const QString complained = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), -1);
        QCOMPARE(printed, out);
        QVERIFY2(complained.endsWith(err), qPrintable(complained));
    }
};

QTEST_GUILESS_MAIN(TestAllocationBox)
#include "tst_allocation_box.moc"
