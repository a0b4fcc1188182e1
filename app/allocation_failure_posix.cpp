// Linux and macOS.
#include "app/allocation_failure_system.h"

#include <cstdlib>
#include <unistd.h>

namespace quarnel::allocation_system {

void *alignedMalloc(std::size_t size, std::align_val_t alignment) noexcept
{
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

void alignedFree(void *memory) noexcept
{
    std::free(memory);
}

long writeToStandardError(const char *text, std::size_t length) noexcept
{
    return ::write(STDERR_FILENO, text, length);
}

} // namespace quarnel::allocation_system
