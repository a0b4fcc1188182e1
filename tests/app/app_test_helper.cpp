// A stand-in program for the tests that must end a process: copied into a temporary folder,
// so that its own folder is the run directory, and run there by the tests.
//
//   app_test_helper [--file-size-limit BYTES | --killed-past BYTES] COMMAND [ARGUMENTS]
//     apply N          applySkin(N); prints "returned", and "styled" if a style sheet is set
//     fatal CODE TEXT  shows the fatal-error box from inside the event loop, with a timer, a
//                      queued call, a repaint and a layout pass that must not run while the box
//                      is up
//     fatal-no-app     the same without any QApplication
//     oom              asks operator new for 2^62 bytes with the allocation handler installed
//     oom-nothrow      the same through nothrow new; prints "null"
//     new-aligned SIZE ALIGN nothrow|throw
//                      aligned operator new with the allocation handler installed; prints
//                      "null" or "allocated N" (N: the bytes usable from the block's start)
//     oom-window RESERVE
//                      a window up, then the address space capped and taken in ever smaller
//                      blocks, from 64 KiB down to one byte, until nothing but the reserve is
//                      left; then operator new asks for 64 KiB. RESERVE is "default" or a size
//                      in bytes
//     oom-in-box       as oom, but building the box asks for 2^62 bytes once more
//     web ADDRESS      openWebAddress(ADDRESS) with the system's opener; prints "returned"
//
// Every fatal-error box is real: its caption, icon, buttons and text are printed on stdout
// when it is up, and it is closed with its OK button after a while.
#include "app/allocation_failure.h"
#include "app/fatal_error.h"
#include "app/platform.h"
#include "app/skin_deployment.h"
#include "tests/support/box_report.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <QLabel>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using quarnel::test::reportAndCloseBox;
using quarnel::test::say;

int apply(int number)
{
    quarnel::applySkin(number);
    say(QStringLiteral("returned"));
    if (!qApp->styleSheet().isEmpty())
        say(QStringLiteral("styled"));
    return 0;
}

// Says so when it is painted or laid out once armed: the box must keep both away from the
// program's widgets, which may be half-way through a paint when the error strikes.
class ArmedWindow final : public QWidget
{
public:
    bool armed = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (armed)
            say(QStringLiteral("window painted"));
    }
    bool event(QEvent *event) override
    {
        if (armed && event->type() == QEvent::LayoutRequest)
            say(QStringLiteral("window laid out"));
        return QWidget::event(event);
    }
};

int fatal(int code, const QString &message)
{
    ArmedWindow window;
    window.show();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [] { say(QStringLiteral("tick")); });
    ticker.start(10);
    QTimer::singleShot(100, &window, [code, message, &window] {
        QMetaObject::invokeMethod(
            &window, [] { say(QStringLiteral("queued call ran")); }, Qt::QueuedConnection);
        say(QStringLiteral("showing"));
        // A repaint and a layout pass pending as the box comes up.
        window.armed = true;
        window.update();
        QCoreApplication::postEvent(&window, new QEvent(QEvent::LayoutRequest));
        quarnel::showFatalError(code, message);
    });
    return QApplication::exec();
}

int newAligned(const QStringList &arguments)
{
    const std::size_t size = arguments.value(1).toULongLong();
    const auto alignment = std::align_val_t{arguments.value(2).toULongLong()};
    quarnel::installAllocationFailureHandler();
    void *memory = arguments.value(3) == u"nothrow" ? ::operator new(size, alignment, std::nothrow)
                                                    : ::operator new(size, alignment);
    say(memory == nullptr ? QStringLiteral("null")
                          : QStringLiteral("allocated %1").arg(malloc_usable_size(memory)));
    return 0;
}

// Memory really gone while the program runs: the window is up (its fonts and backing store
// taken), then every byte the heap and the address space have left is taken, so that the box
// can only be built from the reserve, and operator new fails.
int oomWithWindow(const QString &reserve)
{
    quarnel::installAllocationFailureHandler();
    if (reserve != u"default")
        quarnel::setAllocationReserveSize(reserve.toULongLong());
    QLabel window(QStringLiteral("运行时出错! 错误信息：分配 65536 字节内存失败"));
    window.show();
    QTimer::singleShot(100, &window, [] {
        long pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const auto used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        const rlimit limit{used + (rlim_t{16} << 20), RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
        say(QStringLiteral("taking"));
        static char *volatile last = nullptr; // kept, so no allocation is left out
        for (std::size_t size = 65536; size > 0; size /= 2) {
            while (auto *block = static_cast<char *>(std::malloc(size))) {
                last = block;
                last[0] = 1;
            }
        }
        last = new char[65536];
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.value(0) == u"--file-size-limit") {
        // Writes past the limit fail with EFBIG, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{arguments.value(1).toULong(), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        arguments = arguments.mid(2);
    } else if (arguments.value(0) == u"--killed-past") {
        // A write past the limit ends the process with SIGXFSZ, half-way through the file.
        const rlimit limit{arguments.value(1).toULong(), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        arguments = arguments.mid(2);
    }
    const QString command = arguments.value(0);

    if (command == u"fatal-no-app")
        quarnel::showFatalError(7, QStringLiteral("no window"));
    if (command == u"oom-nothrow") {
        volatile std::size_t huge = std::size_t{1} << 62;
        quarnel::installAllocationFailureHandler();
        say(new (std::nothrow) char[huge] == nullptr ? QStringLiteral("null")
                                                     : QStringLiteral("memory"));
        return 0;
    }

    QApplication app(argc, argv);
    quarnel::setFatalBoxObserver(reportAndCloseBox);

    if (command == u"apply")
        return apply(arguments.value(1).toInt());
    if (command == u"fatal")
        return fatal(arguments.value(1).toInt(), arguments.value(2));
    if (command == u"oom-in-box") {
        quarnel::setFatalBoxObserver([](QMessageBox &) {
            volatile std::size_t huge = std::size_t{1} << 62;
            say(QStringLiteral("box allocated %1").arg(::operator new(huge) != nullptr));
        });
    }
    if (command == u"oom" || command == u"oom-in-box") {
        quarnel::installAllocationFailureHandler();
        volatile std::size_t huge = std::size_t{1} << 62;
        void *memory = ::operator new(huge);
        say(QStringLiteral("allocated %1").arg(memory != nullptr));
        return 0;
    }
    if (command == u"new-aligned")
        return newAligned(arguments);
    if (command == u"oom-window")
        return oomWithWindow(arguments.value(1));
    if (command == u"web") {
        quarnel::platform::openWebAddress(arguments.value(1));
        say(QStringLiteral("returned"));
        return 0;
    }
    std::fputs("unknown command\n", stderr);
    return 2;
}
