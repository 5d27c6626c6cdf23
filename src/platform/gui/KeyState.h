#pragma once

// The state of the modifier keys at the key message being handled: the high bit is set while the
// key (VK_SHIFT, VK_CONTROL, VK_MENU) is held.

#include "platform/base/WinTypes.h"

// On Windows it is the system's own.
#if !defined(_WIN32)
SHORT GetKeyState(int virtualKey);

// For the platform layer: the modifiers that came with the latest key event.
void NoteKeyModifiers(bool shift, bool control, bool alt);
#endif
