#pragma once

// What allocation_failure_posix.cpp and allocation_failure_windows.cpp give the portable
// allocation_failure.cpp: the C library's aligned blocks and a write to stderr.

#include <cstddef>
#include <new>

namespace quarnel::allocation_system {

// An aligned block of `size` bytes (not 0, and not within one alignment of the largest size),
// or null. Released with alignedFree alone.
[[nodiscard]] void *alignedMalloc(std::size_t size, std::align_val_t alignment) noexcept;
void alignedFree(void *memory) noexcept;

// One write to file descriptor 2, past stdio, which may want a buffer from the heap: the bytes
// written, or -1 with errno set.
long writeToStandardError(const char *text, std::size_t length) noexcept;

} // namespace quarnel::allocation_system
