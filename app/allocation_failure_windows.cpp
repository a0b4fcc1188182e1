// Windows.
#include "app/allocation_failure_system.h"

#include <fcntl.h>
#include <io.h>
#include <malloc.h>

namespace quarnel::allocation_system {

// Windows' C library (MSVC's and the one MinGW-w64 links) has no aligned_alloc, and its
// aligned blocks need their own free.
void *alignedMalloc(std::size_t size, std::align_val_t alignment) noexcept
{
    return _aligned_malloc(size, static_cast<std::size_t>(alignment));
}

void alignedFree(void *memory) noexcept
{
    _aligned_free(memory);
}

long writeToStandardError(const char *text, std::size_t length) noexcept
{
    // In text mode the C library would put a CR before each LF of a text that has its CRs.
    _setmode(2, _O_BINARY);
    return _write(2, text, static_cast<unsigned>(length));
}

} // namespace quarnel::allocation_system
