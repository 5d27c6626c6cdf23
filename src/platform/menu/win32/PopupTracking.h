#pragma once

// Tracking a popup menu with the desktop's own TrackPopupMenu, its owner-drawn items measured and
// drawn by the CMenu objects attached to their menus. Internal to the menu library.

#include "platform/base/WinTypes.h"

// As CMenu::TrackPopupMenu says, for an owner window handle (null: a hidden window of our own
// owns the popup, and a chosen command goes nowhere unless TPM_RETURNCMD asks for it).
BOOL TrackOwnerDrawnPopup(HMENU menu, UINT flags, POINT at, HWND owner);
