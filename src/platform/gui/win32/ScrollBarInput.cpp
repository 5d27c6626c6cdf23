/*
 * Turns a scroll bar's key and wheel messages into WM_VSCROLL or WM_HSCROLL notifications sent to
 * its parent, and ends each run of them with SB_ENDSCROLL. HandleScrollBarInput picks the handler.
 * Both handlers stay silent while the bar's arrows are unavailable, and check IsWindow between
 * notifications because the parent may destroy the bar while handling one.
 */
#include "platform/gui/win32/ScrollBarInput.h"

#include "platform/gui/ScrollBarKeys.h"
#include "platform/gui/WheelSteps.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The direction comes from SBS_VERT in the bar's own style. The position travels in the high word
// of wParam, so only its low 16 bits reach the parent.
void Notify(HWND bar, UINT code, int position) {
    const bool vertical = (::GetWindowLongW(bar, GWL_STYLE) & SBS_VERT) != 0;
    ::SendMessageW(::GetParent(bar), vertical ? WM_VSCROLL : WM_HSCROLL,
                   MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)), reinterpret_cast<LPARAM>(bar));
}

bool ArrowsDisabled(HWND bar) {
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    // rgstate[1] is the first arrow's state. A failed query counts as disabled too.
    return !::GetScrollBarInfo(bar, OBJID_CLIENT, &info) || (info.rgstate[1] & STATE_SYSTEM_UNAVAILABLE) != 0;
}

void TakeThumbTo(HWND bar, bool top) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    ::GetScrollInfo(bar, SB_CTL, &info);
    // Example: nMin 0, nMax 99, nPage 10 gives page 9, so End goes to max(0, 99 - 9) = 90, the
    // last place a ten-unit thumb can take.
    const int page = info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0;
    const int position = top ? info.nMin : std::max(info.nMin, info.nMax - page);
    Notify(bar, SB_THUMBTRACK, position);
    if (::IsWindow(bar)) {
        Notify(bar, SB_THUMBPOSITION, position);
    }
}

bool HandleKey(HWND bar, WPARAM key) {
    const UINT code = ScrollCodeForKey(key);
    // Keys that ScrollCodeForKey maps to SB_ENDSCROLL are not scroll keys; false passes them on to
    // the control.
    if (code == SB_ENDSCROLL) {
        return false;
    }
    if (ArrowsDisabled(bar)) {
        return true;
    }
    if (code == SB_THUMBTRACK) {
        TakeThumbTo(bar, key == VK_HOME);
    } else {
        Notify(bar, code, 0);
    }
    if (::IsWindow(bar)) {
        Notify(bar, SB_ENDSCROLL, 0);
    }
    return true;
}

void HandleWheel(HWND bar, WPARAM wParam, WheelSteps& wheel) {
    const int steps = wheel.Add(GET_WHEEL_DELTA_WPARAM(wParam));
    // Positive steps scroll up; zero means the notches so far add up to less than one step.
    if (steps == 0 || ArrowsDisabled(bar)) {
        return;
    }
    for (int i = 0; i < std::abs(steps) && ::IsWindow(bar); ++i) {
        Notify(bar, steps > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    if (::IsWindow(bar)) {
        Notify(bar, SB_ENDSCROLL, 0);
    }
}

} // namespace

bool HandleScrollBarInput(HWND bar, UINT message, WPARAM wParam, WheelSteps& wheel) {
    switch (message) {
    case WM_KEYDOWN:
        return HandleKey(bar, wParam);
    case WM_MOUSEWHEEL:
        HandleWheel(bar, wParam, wheel);
        return true;
    default:
        return false;
    }
}
