// A stand-in for Windows' uiautomationcore.dll that records what a screen reader would be told:
// one line for each event the program raises through UI Automation, with what a reader then
// asks of the element (its name, its control type, the Value pattern's value), appended in
// UTF-8 to the file named by QUARNEL_UIA_LOG (a Windows path). It says that clients are
// listening, so the program raises every event it would for Narrator or NVDA. Qt 6.4 looks the
// functions up in the system folder at run time; a Qt that imports them finds them all here.
//
//   focus         NAME  CONTROL_TYPE  VALUE
//   notification  PROCESSING  TEXT
//   property      PROPERTY  NAME  CONTROL_TYPE  NEW_VALUE
//   event         EVENT_ID  NAME  CONTROL_TYPE  VALUE
#include <windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

#include <cstdio>
#include <string>

// The Value pattern's interface, which MinGW-w64's headers leave out. Outside the anonymous
// namespace: there the compiler would take this file's classes for all that implement it, find
// none, and drop the calls. A COM interface is ended by Release, never deleted, and has no
// destructor in its table.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
struct IValueProvider : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL *readOnly) = 0;
};
#pragma GCC diagnostic pop

namespace {

constexpr PROPERTYID NamePropertyId = 30005;
constexpr PROPERTYID ControlTypePropertyId = 30003;
constexpr PROPERTYID ValueValuePropertyId = 30045;
constexpr PATTERNID ValuePatternId = 10002;
constexpr EVENTID FocusChangedEventId = 20005;

constexpr IID IID_ValueProvider = {
    0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};

const wchar_t *controlTypeName(int type)
{
    switch (type) {
    case 50000:
        return L"Button";
    case 50002:
        return L"CheckBox";
    case 50003:
        return L"ComboBox";
    case 50004:
        return L"Edit";
    case 50007:
        return L"ListItem";
    case 50008:
        return L"List";
    case 50013:
        return L"RadioButton";
    case 50020:
        return L"Text";
    case 50025:
        return L"Custom";
    case 50026:
        return L"Group";
    case 50032:
        return L"Window";
    case 50033:
        return L"Pane";
    default:
        return nullptr;
    }
}

const wchar_t *processingName(int processing)
{
    switch (processing) {
    case 0:
        return L"ImportantAll";
    case 1:
        return L"ImportantMostRecent";
    case 2:
        return L"All";
    case 3:
        return L"MostRecent";
    case 4:
        return L"CurrentThenMostRecent";
    default:
        return L"?";
    }
}

void record(const std::wstring &line)
{
    const wchar_t *path = _wgetenv(L"QUARNEL_UIA_LOG");
    if (!path)
        return;
    const std::wstring whole = line + L'\n';
    const int size = WideCharToMultiByte(CP_UTF8, 0, whole.data(), int(whole.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, whole.data(), int(whole.size()), bytes.data(), size, nullptr,
                        nullptr);
    // Appended whole and closed at once: the test reads the file while the program runs.
    const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::wstring text(const VARIANT &value)
{
    switch (value.vt) {
    case VT_BSTR:
        return value.bstrVal ? std::wstring(value.bstrVal) : std::wstring();
    case VT_I4:
        return std::to_wstring(value.lVal);
    case VT_EMPTY:
        return L"(none)";
    default:
        return L"(type " + std::to_wstring(value.vt) + L")";
    }
}

std::wstring property(IRawElementProviderSimple *element, PROPERTYID id)
{
    VARIANT value;
    VariantInit(&value);
    if (!element || FAILED(element->GetPropertyValue(id, &value)))
        return L"(failed)";
    std::wstring said = text(value);
    if (id == ControlTypePropertyId && value.vt == VT_I4) {
        if (const wchar_t *name = controlTypeName(value.lVal))
            said = name;
    }
    VariantClear(&value);
    return said;
}

std::wstring valueOf(IRawElementProviderSimple *element)
{
    IUnknown *pattern = nullptr;
    if (!element || FAILED(element->GetPatternProvider(ValuePatternId, &pattern)) || !pattern)
        return L"(none)";
    std::wstring said = L"(none)";
    IValueProvider *value = nullptr;
    if (SUCCEEDED(pattern->QueryInterface(IID_ValueProvider, reinterpret_cast<void **>(&value))) &&
        value) {
        BSTR string = nullptr;
        if (SUCCEEDED(value->get_Value(&string)))
            said = string ? string : L"";
        SysFreeString(string);
        value->Release();
    }
    pattern->Release();
    return said;
}

std::wstring described(IRawElementProviderSimple *element)
{
    return property(element, NamePropertyId) + L'\t' + property(element, ControlTypePropertyId);
}

} // namespace

extern "C" {

__declspec(dllexport) BOOL WINAPI UiaClientsAreListening()
{
    return TRUE;
}

__declspec(dllexport) LRESULT WINAPI
    UiaReturnRawElementProvider(HWND, WPARAM, LPARAM, IRawElementProviderSimple *)
{
    record(L"connected");
    return 0;
}

__declspec(dllexport) HRESULT WINAPI
    UiaHostProviderFromHwnd(HWND, IRawElementProviderSimple **provider)
{
    if (!provider)
        return E_INVALIDARG;
    *provider = nullptr;
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseAutomationEvent(IRawElementProviderSimple *element, EVENTID id)
{
    const std::wstring what = described(element) + L'\t' + valueOf(element);
    if (id == FocusChangedEventId)
        record(L"focus\t" + what);
    else
        record(L"event\t" + std::to_wstring(id) + L'\t' + what);
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseAutomationPropertyChangedEvent(IRawElementProviderSimple *element, PROPERTYID id,
                                           VARIANT, VARIANT newValue)
{
    const std::wstring name = id == ValueValuePropertyId ? std::wstring(L"Value")
                              : id == NamePropertyId     ? std::wstring(L"Name")
                                                         : std::to_wstring(id);
    record(L"property\t" + name + L'\t' + described(element) + L'\t' + text(newValue));
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseNotificationEvent(IRawElementProviderSimple *, int, int processing, BSTR displayString,
                              BSTR)
{
    record(std::wstring(L"notification\t") + processingName(processing) + L'\t' +
           (displayString ? displayString : L""));
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseStructureChangedEvent(IRawElementProviderSimple *, int, int *, int)
{
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseAsyncContentLoadedEvent(IRawElementProviderSimple *, int, double)
{
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI UiaDisconnectProvider(IRawElementProviderSimple *)
{
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI UiaDisconnectAllProviders()
{
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI UiaGetReservedNotSupportedValue(IUnknown **value)
{
    if (value)
        *value = nullptr;
    return E_NOTIMPL;
}

__declspec(dllexport) HRESULT WINAPI UiaGetReservedMixedAttributeValue(IUnknown **value)
{
    if (value)
        *value = nullptr;
    return E_NOTIMPL;
}

} // extern "C"
