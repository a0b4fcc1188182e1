#pragma once

// For tests that must see or steer what a module asks of a system library: one entry of a
// loaded module's import table pointed elsewhere, as the loader would have bound it.

#include <qt_windows.h>

namespace quarnel::testing {

// Points `module`'s import of `function` from `library` (its file name, in any case) at
// `replacement`. Returns what the entry pointed at before, or null when the module imports no
// such function by name.
void *replaceImport(HMODULE module, const char *library, const char *function, void *replacement);

} // namespace quarnel::testing
