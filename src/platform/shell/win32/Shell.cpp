#include "platform/shell/Shell.h"

#include "platform/base/win32/WideText.h"

#include <objbase.h>
#include <shellapi.h>

#include <string>

namespace {

constexpr std::intptr_t kFileNotFound = 2;

// Null for an empty text: the desktop then takes its default (verb) or nothing (the others).
const wchar_t* OrNull(const std::wstring& text) {
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

std::intptr_t ShellExecuteW(HWND owner, std::u16string_view verb, std::u16string_view file,
                            std::u16string_view parameters, std::u16string_view directory, int showCommand) {
    if (file.empty()) {
        return kFileNotFound;
    }
    // The handler may be a shell extension, which expects COM on the calling thread.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring wideVerb = WideText(verb);
    const std::wstring wideFile = WideText(file);
    const std::wstring wideParameters = WideText(parameters);
    const std::wstring wideDirectory = WideText(directory);
    const HINSTANCE result = ::ShellExecuteW(owner, OrNull(wideVerb), wideFile.c_str(), OrNull(wideParameters),
                                             OrNull(wideDirectory), showCommand);
    if (SUCCEEDED(com)) {
        ::CoUninitialize();
    }
    return reinterpret_cast<std::intptr_t>(result);
}

void OpenAddress(std::u16string_view address, std::function<void()> onFailure) {
    // The desktop's handler is the browser itself or a broker that hands the address on and ends;
    // neither's exit status says whether the page opened, so only a failure to start counts.
    if (ShellExecuteW(nullptr, u"open", address, u"", u"", SW_SHOWNORMAL) <= 32 && onFailure) {
        onFailure();
    }
}
