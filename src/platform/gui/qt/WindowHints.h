#pragma once

// What a top-level window tells the window system about its size. A window without a sizing
// border has exactly the size the program gives it: minimum and maximum are that size, so tiling
// compositors float it instead of stretching it into a tile, and X11 window managers read the
// same from WM_NORMAL_HINTS. Internal to src/platform/gui.

#include "platform/base/WinTypes.h"

class QSize;
class QWidget;

// Gives the widget of a window with this style its new size, declaring it fixed where it is.
void ResizeWindowWidget(QWidget& widget, DWORD style, const QSize& size);
