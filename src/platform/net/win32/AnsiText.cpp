#include "platform/net/AnsiText.h"

#include <algorithm>
#include <windows.h>

// The system's ANSI code page, as the adapter list and the devices' texts use it. A cut keeps
// whole characters: a surrogate pair in UTF-16, a lead and trail byte in a double-byte code page.

namespace {

std::wstring Wide(std::string_view bytes) {
    if (bytes.empty())
        return {};
    const int size = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, bytes.data(), static_cast<int>(bytes.size()),
                                         nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, bytes.data(), static_cast<int>(bytes.size()), out.data(), size);
    return out;
}

std::string Narrow(std::u16string_view text) {
    if (text.empty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, "?", nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, wide, length, out.data(), size, "?", nullptr);
    return out;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

std::size_t AnsiToUtf16(std::string_view bytes, char16_t* dest, std::size_t capacity) {
    if (capacity == 0)
        return 0;
    const std::wstring wide = Wide(bytes);
    std::size_t length = std::min(wide.size(), capacity - 1);
    if (length < wide.size() && length > 0 && IsHighSurrogate(static_cast<char16_t>(wide[length - 1])))
        --length;
    for (std::size_t i = 0; i < length; ++i)
        dest[i] = static_cast<char16_t>(wide[i]);
    dest[length] = 0;
    return length;
}

std::u16string AnsiToUtf16(std::string_view bytes) {
    const std::wstring wide = Wide(bytes);
    return std::u16string(wide.begin(), wide.end());
}

std::size_t Utf16ToAnsi(std::u16string_view text, char* dest, std::size_t capacity) {
    if (capacity == 0)
        return 0;
    // Whole characters are dropped from the end until the rest fits.
    std::string bytes = Narrow(text);
    std::size_t units = text.size();
    while (bytes.size() > capacity - 1 && units > 0) {
        --units;
        if (units > 0 && IsHighSurrogate(text[units - 1]))
            --units;
        bytes = Narrow(text.substr(0, units));
    }
    bytes.copy(dest, bytes.size());
    dest[bytes.size()] = 0;
    return bytes.size();
}

std::string Utf16ToAnsi(std::u16string_view text) {
    return Narrow(text);
}
