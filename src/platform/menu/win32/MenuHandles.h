#pragma once

// The CMenu objects attached to Win32 menu handles, and the handles this process made through
// CMenu. Internal to the menu library. User-interface thread only.

#include "platform/base/WinTypes.h"
#include "platform/menu/MenuTypes.h"

#include <cstddef>

namespace menu_handles {

// A new empty menu (a popup or a bar), counted as live until it is destroyed.
HMENU Create(bool popup);
// Null for a dead handle or one without object.
MenuObject* Find(HMENU menu);
// Fails for a dead handle or one another object holds.
bool Attach(HMENU menu, MenuObject* object);
void Detach(HMENU menu, const MenuObject* object);
// Destroys the menu with the popups that are items of it; the objects attached to those popups
// let go of their handles first.
bool Destroy(HMENU menu);
std::size_t LiveCount();

} // namespace menu_handles
