#pragma once

// The keys and the wheel of a scroll bar, as the layer's scroll bar answers them on every backend:
// the arrows are line steps, Page Up and Page Down page steps, Home and End take the thumb to the
// top and the bottom (as dragging it there does), a wheel notch is a line step, fractions of a
// notch add up; a bar whose arrows are disabled stays silent. The system's control (as seen under
// Wine) differs in three ways a user notices: Home and End leave the list where it was (the control
// tells them as SB_TOP and SB_BOTTOM, which a parent that follows the thumb does not read), the
// keys still step while its arrows are disabled, and a wheel notch handed to it moves nothing.

#include "platform/base/WinTypes.h"

class WheelSteps;

// Handles WM_KEYDOWN and WM_MOUSEWHEEL of a scroll bar control; false for other messages.
bool HandleScrollBarInput(HWND bar, UINT message, WPARAM wParam, WheelSteps& wheel);
