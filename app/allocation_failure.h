#pragma once

// A failed memory allocation ends the program through the fatal-error box, with the number of
// bytes asked for: "分配 N 字节内存失败!".
//
// This library replaces the global operators new and delete with malloc/free based ones. They
// behave as the standard ones do (std::bad_alloc without a new_handler) and only remember the
// size asked for, which a new_handler is otherwise never told. Link it into the program alone,
// and call installAllocationFailureHandler() first thing in main().
//
// A reserve of memory is held from the start and given back first when memory runs out, so that
// the box can still be built. If even then the box cannot be had (the report itself runs out),
// the same text goes to stderr as one plain line and the process ends with -1.
//
// Limits: memory that Qt's containers take with malloc() does not pass through operator new, so
// its failure stays Qt's own (std::bad_alloc). On Windows the DLLs (Qt's too) allocate through
// libstdc++-6.dll's operator new, which calls the same new_handler without the size: their
// failure shows the box with no message rather than a wrong size. On a thread other than the
// GUI thread the message goes to stderr instead of a box.

#include <cstddef>

namespace quarnel {

void installAllocationFailureHandler();

// Replaces the reserve with one of `size` bytes (0: none). Tests only, to show the plain line.
void setAllocationReserveSize(std::size_t size);

} // namespace quarnel
