#pragma once

// What the GUI tests need from the backend under them, beyond the layer's own API: the process's
// environment, the message queue run until it is idle, a window's pixels as shown, the records a
// menu was built with, pointer input kept away, test pictures; and points, sizes and rectangles
// that compare with ==. One implementation per backend (qt/, win32/).

#include "ValueComparisons.h"
#include "platform/base/WinTypes.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class CMenu;
class CWnd;

namespace gui_test {

// Sets a variable of this process's environment (for programs run outside CTest, which sets them).
void SetEnvironment(const char* name, const char* value);

// Delivers what is queued (posted messages, paints, events), until nothing is left.
void RunPendingMessages();
// Keeps delivering for this long: for what arrives from elsewhere meanwhile (timers, other threads).
void RunMessagesFor(std::chrono::milliseconds duration);

// A window's client area as the desktop shows it, children composed over it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels; // row by row

    COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    bool operator==(const Picture&) const = default;
};
Picture GrabWindow(CWnd& wnd);

// A PNG of one colour with the given alpha (0-255), as the skin's pictures come.
std::vector<std::uint8_t> SolidPng(int width, int height, COLORREF colour, int alpha = 255);

// While it lives, the desktop's own pointer input (moves, presses, enter and leave that the
// pointer's real position makes) does not reach the windows: the tests move the pointer and hand
// the controls their mouse messages themselves.
class PointerShield {
public:
    PointerShield();
    ~PointerShield();
    PointerShield(const PointerShield&) = delete;
    PointerShield& operator=(const PointerShield&) = delete;

private:
    void* m_handle = nullptr;
};

// The input that shows the focus mark (a navigation key) and hides it again (a pointer press), as
// the desktop's own input would note it.
void NoteKeyboardNavigation();
void NotePointerPress();

// An item's stored flags (MF_OWNERDRAW, MF_GRAYED, MF_POPUP, MF_SEPARATOR, ...; 0xFFFFFFFF when
// there is no such item) and its item data: the program never asks for them, the tests look at
// what a menu was built with.
UINT MenuItemFlags(const CMenu& menu, UINT item, UINT flags);
UINT_PTR MenuItemData(const CMenu& menu, UINT item, UINT flags);

// Keys, wheel and pointer

// Modifier keys held down with a key.
enum KeyModifiers : unsigned { kNoModifiers = 0, kShift = 1, kControl = 2, kAlt = 4 };

// A key (a virtual-key code: VK_TAB, VK_DOWN, VK_SPACE, 'A', ...) pressed and released as the
// desktop delivers it: to the window with the focus (to `window` when none has it), through the
// program's message loop (its PreTranslateMessage chain, the focus mark), the modifiers held
// meanwhile. What the key queues is delivered before this returns.
void PressKey(CWnd& window, UINT virtualKey, unsigned modifiers = kNoModifiers);

// The wheel turned by `delta` (WHEEL_DELTA a notch; positive away from the user) with the pointer
// over a point of a window's client area, delivered as the desktop delivers it.
void TurnWheel(CWnd& window, POINT client, int delta);

// The pointer's input as the desktop delivers it to a window, at a point of its client area: a
// move with no button held, a left click (press and release), the notice that it left.
void MovePointer(CWnd& window, POINT client);
void ClickPointer(CWnd& window, POINT client);
void PointerLeaves(CWnd& window);

// Puts the desktop's pointer at a point of the screen (the layer's screen coordinates), where
// GetCursorPos and the desktop's own services (tooltips) then find it.
void SetPointerPosition(POINT screen);

// While one lives, what the program hands to the desktop's opener (ShellExecuteW, OpenAddress) is
// recorded instead of opened: a stand-in for the desktop's handler writes down its arguments.
class RecordingOpener {
public:
    RecordingOpener();
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // The arguments of the handler's first start, as the program handed them, waiting up to
    // `timeout` for it while the queue runs; empty when it did not start.
    std::vector<std::string> WaitForCall(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    void* m_handle = nullptr;
};

} // namespace gui_test
