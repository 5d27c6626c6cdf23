#pragma once

// What the window procedure tells the tooltip service of the pointer. A label lets the pointer
// through to its parent (its hit test says HTTRANSPARENT), so neither the pointer's messages nor
// the tooltip control's own look-up of the window under the pointer (TTM_WINDOWFROMPOINT, which
// asks WindowFromPoint) ever find it, and its tooltip would never show. The window under it
// hands its pointer messages on, as the label's, and the control's look-up finds the innermost
// visible window: a cut label shows its whole text as on the other backend.

#include "platform/base/WinTypes.h"

// A pointer message (client coordinates in lParam) that `window` received.
void RelayPointerToToolTip(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The pointer has left `window` and its children: a tooltip of theirs goes.
void ToolTipPointerLeft(HWND window);
