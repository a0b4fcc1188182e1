// A stand-in program for tst_allocation_box: memory that runs out with the allocation handler
// installed, and the fatal-error box that follows, its text printed on stdout when it is up.
//
//   allocation_box program       the program's operator new asked for 2^62 bytes
//   allocation_box qt            Qt6Core's qstrdup asking libstdc++-6.dll's operator new[] for
//                                3 bytes, whose malloc fails once
//   allocation_box qt-in-box     as qt, and building the box runs out as well
#include "app/allocation_failure.h"
#include "app/fatal_error.h"
#include "import_patch.h"
#include "tests/support/box_report.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <new>

#include <fcntl.h>
#include <io.h>

namespace {

using quarnel::test::reportAndCloseBox;
using quarnel::test::say;

using Malloc = void *(__cdecl *)(std::size_t);
Malloc g_malloc = nullptr;
std::atomic<bool> g_failNext{false};

void *__cdecl failingOnceMalloc(std::size_t size)
{
    return g_failNext.exchange(false) ? nullptr : g_malloc(size);
}

} // namespace

int main(int argc, char **argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    QApplication app(argc, argv);
    const QString command = app.arguments().value(1);
    quarnel::setFatalBoxObserver(reportAndCloseBox);
    if (command == u"qt-in-box") {
        quarnel::setFatalBoxObserver([](QMessageBox &) {
            volatile std::size_t huge = std::size_t{1} << 62;
            say(QStringLiteral("box allocated %1").arg(::operator new(huge) != nullptr));
        });
    }
    quarnel::installAllocationFailureHandler();

    if (command == u"program") {
        volatile std::size_t huge = std::size_t{1} << 62;
        say(QStringLiteral("allocated %1").arg(::operator new(huge) != nullptr));
        return 0;
    }
    if (command == u"qt" || command == u"qt-in-box") {
        g_malloc = reinterpret_cast<Malloc>(quarnel::testing::replaceImport(
            GetModuleHandleW(L"libstdc++-6.dll"), "msvcrt.dll", "malloc",
            reinterpret_cast<void *>(&failingOnceMalloc)));
        if (g_malloc == nullptr) {
            std::fputs("libstdc++-6.dll takes no malloc from msvcrt.dll\n", stderr);
            return 2;
        }
        g_failNext = true;
        char *copy = qstrdup("ab");
        say(QStringLiteral("copied %1").arg(copy != nullptr));
        return 0;
    }
    std::fputs("unknown command\n", stderr);
    return 2;
}
