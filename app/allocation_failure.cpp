#include "app/allocation_failure.h"

#include "app/allocation_failure_system.h"
#include "app/fatal_error.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>

namespace quarnel {

namespace {

// What the failing operator new was asked for, for the new_handler to report. Unknown when
// the handler is called by another operator new: on Windows each DLL (Qt's among them)
// allocates through libstdc++-6.dll's own, which shares the handler but not the size.
thread_local std::optional<std::size_t> t_requested;

// Held from the start and given back first when memory runs out, so that the box has something
// to be built from: the box itself and, on a screen, its backing store at 4 bytes a pixel.
constexpr std::size_t defaultReserveSize = std::size_t{4} << 20;
std::atomic<void *> g_reserve{nullptr};

std::atomic<bool> g_reporting{false};
// The report's text, formatted before anything else is tried, for the plain line on stderr
// that is left when even the box cannot be had.
char g_plainReport[160];
std::atomic<std::size_t> g_plainReportLength{0};

void releaseReserve() noexcept
{
    std::free(g_reserve.exchange(nullptr));
}

[[noreturn]] void reportPlainlyAndEnd() noexcept
{
    const std::size_t length = g_plainReportLength.load();
    for (std::size_t written = 0; written < length;) {
        const long done =
            allocation_system::writeToStandardError(g_plainReport + written, length - written);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        written += static_cast<std::size_t>(done);
    }
    std::_Exit(-1);
}

// Memory that runs out inside the box ends in a bad_alloc that may be thrown through a noexcept
// function of Qt's: then this is where the process ends, with the plain line.
[[noreturn]] void terminateWhileReporting() noexcept
{
    reportPlainlyAndEnd();
}

void reportFailedAllocation()
{
    // A failure inside the report itself: the reserve is spent, so the box cannot be had.
    if (g_reporting.exchange(true))
        reportPlainlyAndEnd();

    // Formatted on the stack before anything else: this is the moment when the heap may have
    // nothing left to give. A size not known is not guessed: the box then has no message.
    char message[64] = "";
    if (t_requested)
        std::snprintf(message, sizeof message, "分配 %zu 字节内存失败!", *t_requested);
    const int length =
        t_requested ? std::snprintf(g_plainReport, sizeof g_plainReport,
                                    "运行时出错!\r\n\r\n错误信息：%s\r\n", message)
                    : std::snprintf(g_plainReport, sizeof g_plainReport, "运行时出错!\r\n\r\n");
    g_plainReportLength =
        std::min(sizeof g_plainReport - 1, static_cast<std::size_t>(std::max(length, 0)));
    std::set_terminate(terminateWhileReporting);

    releaseReserve();
    try {
        showFatalError(0, QString::fromUtf8(message));
    } catch (...) {
        // Qt's own allocations throw std::bad_alloc rather than call the new_handler.
    }
    reportPlainlyAndEnd();
}

void *plainMalloc(std::size_t size, std::align_val_t) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}

void *alignedMalloc(std::size_t size, std::align_val_t alignment) noexcept
{
    // The system may round the size up to the alignment; a size within one alignment of the
    // largest one would wrap around to a tiny block.
    if (size > std::numeric_limits<std::size_t>::max() - (static_cast<std::size_t>(alignment) - 1))
        return nullptr;
    return allocation_system::alignedMalloc(size == 0 ? 1 : size, alignment);
}

// The standard loop of operator new: try, and while it fails, call the new_handler or throw.
template<void *(*Malloc)(std::size_t, std::align_val_t) noexcept>
void *allocate(std::size_t size, std::align_val_t alignment = std::align_val_t{})
{
    for (;;) {
        if (void *memory = Malloc(size, alignment))
            return memory;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        t_requested = size;
        handler();
    }
}

} // namespace

void installAllocationFailureHandler()
{
    setAllocationReserveSize(defaultReserveSize);
    std::set_new_handler(reportFailedAllocation);
}

void setAllocationReserveSize(std::size_t size)
{
    // Left untouched: an allocation fails when the address space (RLIMIT_AS) or the system's
    // commit limit is used up, and both count the reserve from the moment it is mapped; freeing
    // it gives that back all the same. Touching it would make it resident for nothing.
    void *reserve = size == 0 ? nullptr : std::malloc(size);
    std::free(g_reserve.exchange(reserve));
}

} // namespace quarnel

// The replaceable global allocation functions, all of them; the library's defaults would not
// do. Its nothrow forms call the throwing ones, and so the box; libstdc++ 12's aligned form
// never tells the size and wraps a size near the largest round to a tiny block; ASan brings
// its own forms, which take our malloc blocks for a mismatch; and on Windows the forms in
// libstdc++-6.dll call the DLL's own operator new, not ours.
using quarnel::alignedMalloc;
using quarnel::allocate;
using quarnel::plainMalloc;
using quarnel::allocation_system::alignedFree;

void *operator new(std::size_t size)
{
    return allocate<plainMalloc>(size);
}
void *operator new[](std::size_t size)
{
    return allocate<plainMalloc>(size);
}
void *operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate<alignedMalloc>(size, alignment);
}
void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocate<alignedMalloc>(size, alignment);
}
// The nothrow forms answer null, as they promise, and never show the box.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return plainMalloc(size, {});
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return plainMalloc(size, {});
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return alignedMalloc(size, alignment);
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return alignedMalloc(size, alignment);
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}
void operator delete[](void *memory) noexcept
{
    std::free(memory);
}
void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}
void operator delete[](void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}
void operator delete(void *memory, std::align_val_t) noexcept
{
    alignedFree(memory);
}
void operator delete[](void *memory, std::align_val_t) noexcept
{
    alignedFree(memory);
}
void operator delete(void *memory, std::size_t, std::align_val_t) noexcept
{
    alignedFree(memory);
}
void operator delete[](void *memory, std::size_t, std::align_val_t) noexcept
{
    alignedFree(memory);
}
void operator delete(void *memory, std::align_val_t, const std::nothrow_t &) noexcept
{
    alignedFree(memory);
}
void operator delete[](void *memory, std::align_val_t, const std::nothrow_t &) noexcept
{
    alignedFree(memory);
}
