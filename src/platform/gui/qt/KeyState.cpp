/*
 * Answers GetKeyState for Shift, Control and Alt from the modifier flags last given to
 * NoteKeyModifiers; every other key reads as up.
 */
#include "platform/gui/KeyState.h"

namespace {

bool s_shift = false;
bool s_control = false;
bool s_alt = false;

// Only the high bit is set for a pressed key.
constexpr SHORT kDown = static_cast<SHORT>(0x8000);

} // namespace

SHORT GetKeyState(int virtualKey) {
    switch (virtualKey) {
    case VK_SHIFT:
        return s_shift ? kDown : 0;
    case VK_CONTROL:
        return s_control ? kDown : 0;
    case VK_MENU:
        return s_alt ? kDown : 0;
    default:
        return 0;
    }
}

void NoteKeyModifiers(bool shift, bool control, bool alt) {
    s_shift = shift;
    s_control = control;
    s_alt = alt;
}
