#pragma once

// The accessible objects the backend gives screen readers where the system's defaults cannot say
// enough: a window whose children include a list's entries (the list stands among its children
// in their place, and its announcements after them), the list itself, one entry of it (a list
// item with its place in the list), and the window's last announcement (a live region).

#include "platform/base/WinTypes.h"

class WindowData;

// Object ids of the backend's own, beside the system's OBJID_* (which are 0 or negative): with
// the owner's handle they name the list and the announcement in WinEvents and WM_GETOBJECT.
constexpr LONG kListObjectId = 1;
constexpr LONG kNoticeObjectId = 2;

// WM_GETOBJECT: true with the answer when the backend has an object of its own for the request.
bool AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT* answer);

// The window whose list holds `entry` (listed or not), or null.
WindowData* ListOwnerOf(HWND entry);
// The entry's place among the listed ones, -1 when it is not listed.
int ListIndexOf(const WindowData& owner, HWND entry);
