#pragma once

// Text between the layer and the Win32 calls. Windows only.

#include <string>
#include <string_view>
#include <windows.h>

// The layer's UTF-16 text as the Win32 calls take it: wchar_t is UTF-16 on Windows, so the units
// carry over one for one (the copy is zero-terminated, as the calls need).
inline std::wstring WideText(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

// Wide text of the Windows API as UTF-8, for messages and arguments. length in UTF-16 units; -1
// reads up to the terminating zero (not included in the result).
inline std::string Utf8FromWide(const wchar_t* text, int length = -1) {
    if (text == nullptr || length == 0) {
        return {};
    }
    if (length < 0) {
        length = static_cast<int>(wcslen(text));
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    }
    return out;
}

// The layer's UTF-16 text as UTF-8.
inline std::string Utf8FromUtf16(std::u16string_view text) {
    const std::wstring wide = WideText(text);
    return Utf8FromWide(wide.c_str(), static_cast<int>(wide.size()));
}
