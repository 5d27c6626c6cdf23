/*
 * Draws a keyboard focus frame over the focused window only after keyboard navigation, and hides
 * it again on a mouse press. The message loop feeds input to NoteFocusMarkInput, which flips the
 * shown flag and repaints the focused window. After a window paints, PaintFocusMark draws the four
 * edges over its client area. A focus change repaints both windows through RefreshFocusMark.
 */
#include "platform/gui/FocusMark.h"

#include "platform/gui/win32/FocusMark.h"

#include <optional>

namespace {

bool s_shown = false;
// Empty until SetFocusMarkColor is called; the system highlight colour is used until then.
std::optional<COLORREF> s_colour;

// Two pixels wide: one pixel in a single colour is easily lost on a skin's busy edges.
constexpr int kMarkWidth = 2;

void RepaintFocusWindow() {
    if (HWND focus = ::GetFocus()) {
        ::InvalidateRect(focus, nullptr, FALSE);
    }
}

bool IsNavigationKey(WPARAM key) {
    switch (key) {
    case VK_TAB:
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        return false;
    }
}

} // namespace

void SetFocusMarkColor(COLORREF colour) {
    s_colour = colour;
    if (s_shown) {
        RepaintFocusWindow();
    }
}

bool IsFocusMarkShown() {
    return s_shown;
}

void NoteFocusMarkInput(const MSG& msg) {
    bool keyboard = msg.message == WM_KEYDOWN && IsNavigationKey(msg.wParam);
    bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN ||
                 msg.message == WM_NCLBUTTONDOWN;
    // Repaints only when the state actually flips, so repeated Tab presses or clicks cause no
    // extra invalidation; a left press on the frame also hides the mark.
    if ((keyboard && !s_shown) || (press && s_shown)) {
        s_shown = keyboard;
        RepaintFocusWindow();
    }
}

void PaintFocusMark(HWND handle) {
    if (!s_shown || !handle || handle != ::GetFocus()) {
        return;
    }
    RECT r;
    ::GetClientRect(handle, &r);
    HDC dc = ::GetDC(handle);
    if (!dc) {
        return;
    }
    HBRUSH brush = ::CreateSolidBrush(s_colour.value_or(::GetSysColor(COLOR_HIGHLIGHT)));
    // Example: in a 100 by 20 client area, the top edge is 0,0 to 100,2 and the right edge is 98,0
    // to 100,20; the corners are filled twice.
    const RECT sides[] = {
        {r.left, r.top, r.right, r.top + kMarkWidth},
        {r.left, r.bottom - kMarkWidth, r.right, r.bottom},
        {r.left, r.top, r.left + kMarkWidth, r.bottom},
        {r.right - kMarkWidth, r.top, r.right, r.bottom},
    };
    for (const RECT& side : sides) {
        ::FillRect(dc, &side, brush);
    }
    ::DeleteObject(brush);
    ::ReleaseDC(handle, dc);
}

void RefreshFocusMark(HWND previous, HWND current) {
    if (!s_shown) {
        return;
    }
    for (HWND handle : {previous, current}) {
        if (handle) {
            ::InvalidateRect(handle, nullptr, FALSE);
        }
    }
}
