#pragma once

// The layer's UTF-16 text as the Win32 calls take it: wchar_t is UTF-16 on Windows, so the units
// carry over one for one (the copy is zero-terminated, as the calls need).

#include <string>
#include <string_view>

inline std::wstring WideText(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}
