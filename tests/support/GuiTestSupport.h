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

// --- Ticks the test hands over ---

// While it lives, a window's timer of the given id keeps running (IsTimerRunning says so) but its
// ticks do not arrive by themselves: the test sends WM_TIMER where its story has a tick, so no
// tick lands between two steps however long a step takes.
class TimerHold {
public:
    TimerHold(CWnd& wnd, UINT_PTR id);
    ~TimerHold();
    TimerHold(const TimerHold&) = delete;
    TimerHold& operator=(const TimerHold&) = delete;

private:
    void* m_handle = nullptr;
};

} // namespace gui_test
