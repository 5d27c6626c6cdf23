#pragma once

// The keys of a scroll bar: the arrows are line steps, Page Up and Page Down page steps, Home and
// End take the thumb to the top and the bottom (told as SB_THUMBTRACK, as dragging it there is).

#include "platform/base/WinTypes.h"

// The step a key makes; SB_ENDSCROLL for a key that is not the scroll bar's.
inline UINT ScrollCodeForKey(WPARAM virtualKey) {
    switch (virtualKey) {
    case VK_UP:
        return SB_LINEUP;
    case VK_DOWN:
        return SB_LINEDOWN;
    case VK_PRIOR:
        return SB_PAGEUP;
    case VK_NEXT:
        return SB_PAGEDOWN;
    case VK_HOME:
    case VK_END:
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}
