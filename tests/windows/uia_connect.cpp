// What a UI Automation client does first: asks the window with the (ASCII) title given for its
// element, with WM_GETOBJECT. Until then Qt raises nothing; once asked, it raises every event.
// Exits with 1 when there is no such window.
//
//   uia_connect.exe TITLE
#include <windows.h>

namespace {

// UI Automation's own object id in WM_GETOBJECT.
constexpr LPARAM UiaRootObjectId = -25;

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const HWND window = FindWindowA(nullptr, argv[1]);
    if (!window)
        return 1;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_GETOBJECT, 0, UiaRootObjectId, SMTO_ABORTIFHUNG, 10000, &result);
    return 0;
}
