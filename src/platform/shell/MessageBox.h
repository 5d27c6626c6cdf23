#pragma once

// Modal message boxes. When the environment variable QUELLMARK_MESSAGE_BOX_LOG is set, no box is
// shown: the line "CAPTION|TEXT|TYPE" (TYPE in decimal) goes to stderr and IDOK comes back at once,
// so tests and headless runs never block on a box nobody can close.

#include "platform/base/WinTypes.h"

#include <string_view>

class CWnd;

// Blocks until the box is closed and returns IDOK: a box has one button, OK. The type's icon bits
// choose the icon (MB_ICONERROR, MB_ICONWARNING, or none); the button bits are ignored.
int MessageBoxW(CWnd* owner, std::u16string_view text, std::u16string_view caption, UINT type);

// A box captioned with the application's name.
int AfxMessageBox(std::u16string_view text, UINT type);
