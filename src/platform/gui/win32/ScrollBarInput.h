#pragma once

// The keys and the wheel of a scroll bar, as the layer's scroll bar answers them on every backend:
// the arrows are line steps, Page Up and Page Down page steps, Home and End take the thumb to the
// top and the bottom (as dragging it there does), a wheel notch is a line step, fractions of a
// notch add up; a bar whose arrows are disabled stays silent. The system's control differs in
// three ways a user notices: it tells Home and End as SB_TOP and SB_BOTTOM, which a parent that
// follows the thumb does not read; it steps while its arrows are disabled; and it hands the wheel
// on to its parent, which in a window that gives the wheel to its scroll bar comes straight back.

#include "platform/base/WinTypes.h"

class WheelSteps;

// Handles WM_KEYDOWN and WM_MOUSEWHEEL of a scroll bar control; false for other messages.
bool HandleScrollBarInput(HWND bar, UINT message, WPARAM wParam, WheelSteps& wheel);
