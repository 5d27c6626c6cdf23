#pragma once

// On Windows the platform's names are its own: <windows.h> (with UNICODE, so LOGFONT is
// LOGFONTW and the API's text functions take UTF-16). Where a function of this layer has the
// name of a Win32 macro (SendMessage, LoadString, ...), the macro renames the layer's member
// alike in every file that includes this header, as it renames the API's own function: every
// layer sees one name. Include platform/base/WinTypes.h, not this header.

#include <cstdint>
#include <windows.h>

// The pointer position in a mouse message's lParam (<windowsx.h> has these as macros, beside
// many others that would rename this layer's members).
constexpr int GET_X_LPARAM(LPARAM v) {
    return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(v)));
}
constexpr int GET_Y_LPARAM(LPARAM v) {
    return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(v)));
}
