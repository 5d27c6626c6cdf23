#pragma once

// The focus mark: a frame in one colour around the window that has the keyboard focus, shown only
// once the keyboard has been used and hidden again by the next pointer press, the way desktops
// show focus only to those who navigate by keys. A pointer user never sees it, and the window's
// own pixels are never touched: the mark is laid over them when they are put on screen.

#include "platform/base/WinTypes.h"

// The mark's colour (the skin's accent). Until it is set the desktop's highlight colour is used.
void SetFocusMarkColor(COLORREF colour);
// Whether the mark is shown now (the keyboard was used since the last pointer press).
bool IsFocusMarkShown();

#if !defined(_WIN32)
// For the platform layer: the input that switches the mark on and off, and the mark itself.
class QPainter;
class QWidget;
void NoteKeyboardNavigation();
void NotePointerPress();
void PaintFocusMark(QPainter& painter, const QWidget& widget);
// The focus moved from one window to another: both are put on screen again.
void RefreshFocusMark(HWND previous, HWND current);
#endif
