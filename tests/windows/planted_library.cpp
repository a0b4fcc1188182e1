// A library planted in the working directory under a name the program or Windows looks for
// (SkinH_EL.dll, version.dll): loaded, it leaves a file "planted-library-loaded" there, and
// exports SkinH_AttachRes like the real skin library, so that loading it would go unnoticed
// otherwise.
#include "skinlib/skinh_api.h"

#include <windows.h>

extern "C" __declspec(dllexport) std::int32_t
    SkinH_AttachRes(const void *, std::uint32_t, const char *, std::int32_t, std::int32_t,
                    std::int32_t)
{
    return quarnel::skinh::Applied;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        const HANDLE file = CreateFileW(L"planted-library-loaded", GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    return TRUE;
}
