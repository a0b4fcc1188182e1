/*
 * Swaps the address that the loader stored in one by-name entry of a loaded module's import
 * address table, so that the module's calls through that entry reach `replacement`. It walks the
 * PE image in memory from the module's base: DOS header, then NT headers, then the import
 * directory, then each import descriptor whose library name matches, then that library's name
 * table and bound-address table side by side. It returns the old address so the caller can still
 * reach the real function, or null when nothing matched or the page could not be made writable.
 */
#include "import_patch.h"

#include <cstring>

namespace quarnel::testing {

void *replaceImport(HMODULE module, const char *library, const char *function, void *replacement)
{
    auto *const base = reinterpret_cast<BYTE *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *headers = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A module that imports nothing has no import directory, so there is nothing to patch.
    if (imports.VirtualAddress == 0)
        return nullptr;
    // The descriptor array has no stored length; it ends at an all-zero descriptor, which is
    // detected here by its zero Name.
    for (auto *entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        // Library file names are matched without regard to case, while the function name below is
        // matched exactly with strcmp.
        if (_stricmp(reinterpret_cast<const char *>(base + entry->Name), library) != 0)
            continue;
        // The names stay in the lookup table; the loader wrote the addresses over its copy.
        const DWORD lookup =
            entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk;
        const auto *name = reinterpret_cast<const IMAGE_THUNK_DATA *>(base + lookup);
        auto *bound = reinterpret_cast<IMAGE_THUNK_DATA *>(base + entry->FirstThunk);
        // Both tables hold one slot per imported function in the same order, so slot k of the name
        // table describes slot k of the bound table; the name table ends at a zero entry.
        for (; name->u1.AddressOfData != 0; ++name, ++bound) {
            // An import by ordinal carries no name and can never match `function`.
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                continue;
            const auto *byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) != 0)
                continue;
            DWORD protection = 0;
            // The bound table may sit on a read-only page once loading is done; only the one
            // pointer is made writable, and on failure the entry is left untouched.
            if (!VirtualProtect(&bound->u1.Function, sizeof bound->u1.Function, PAGE_READWRITE,
                                &protection))
                return nullptr;
            void *const previous = reinterpret_cast<void *>(bound->u1.Function);
            bound->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            // The old protection is put back; this call's result is not checked, and the entry has
            // already been replaced by then.
            VirtualProtect(&bound->u1.Function, sizeof bound->u1.Function, protection, &protection);
            return previous;
        }
    }
    return nullptr;
}

} // namespace quarnel::testing
