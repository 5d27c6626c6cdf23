#pragma once

// The plain value types and constants of the desktop platform layer (DWORD, RECT, COLORREF,
// LOGFONT, the WM_*, MF_*, SB_* values, ...): every layer above the platform sees these names.
// On Windows they are the platform's own, from <windows.h>; elsewhere this layer defines them
// with the same values. The layer's own additions follow, alike on both.

#if defined(_WIN32)
#include "platform/base/win32/PlatformNames.h"
#else
#include "platform/base/posix/PlatformNames.h"
#endif

// The id of a dialog control that no code addresses, as resource scripts write it.
constexpr int IDC_STATIC = -1;

// A menu item's check mark drawn as a bullet (the API's MFT_RADIOCHECK, under the MF_ names the
// menu code uses for all its flags).
constexpr UINT MF_RADIOCHECK = 0x0200;

// A pointer position as a mouse message's lParam carries it: x in the low word, y in the high
// word, each a signed 16-bit value.
constexpr LPARAM MAKEPOINTLPARAM(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(x)),
                      static_cast<WORD>(static_cast<std::int16_t>(y)));
}

// A rectangle that knows its size, usable wherever a RECT is (right and bottom exclusive).
struct CRect : RECT {
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& rect) : RECT(rect) {} // NOLINT(google-explicit-constructor): as RECT
    constexpr int Width() const { return static_cast<int>(right - left); }
    constexpr int Height() const { return static_cast<int>(bottom - top); }
};
