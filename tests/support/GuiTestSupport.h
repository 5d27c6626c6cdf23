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

// Desktop colours and popup menus

#include <functional>
#include <initializer_list>
#include <memory>
#include <filesystem>
#include <optional>
#include <string>

namespace gui_test {

// Sets the desktop's colours of COLOR_* roles while it lives and gives back the ones it found when
// it goes, also when a test fails: under Wine they are the colours of the whole session. The
// windows hear of a change as the desktop tells them (top-level windows get WM_SYSCOLORCHANGE).
class DesktopColours {
public:
    DesktopColours();
    ~DesktopColours();
    DesktopColours(const DesktopColours&) = delete;
    DesktopColours& operator=(const DesktopColours&) = delete;

    struct Role {
        int index; // COLOR_*
        COLORREF colour;
    };
    void Set(std::initializer_list<Role> roles);

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

// A tracked popup menu while it is open, seen and used as a user would: where its items are and
// what it shows (in the popup window's own pixels, its frame included), which item is lit, keys
// and the pointer on it. Each input returns once the popup has dealt with it.
class OpenPopup {
public:
    virtual ~OpenPopup() = default;
    virtual HMENU Menu() const = 0;
    virtual bool IsOpen() const = 0;
    // One rectangle per item, separators included, in menu order.
    virtual std::vector<RECT> ItemRects() const = 0;
    virtual Picture Shot() const = 0;
    // The lit item's position; -1 when none is.
    virtual int HotItem() const = 0;
    // VK_DOWN, VK_UP, VK_HOME, VK_END, VK_RETURN or VK_ESCAPE.
    virtual void PressKey(UINT virtualKey) = 0;
    // Points in the popup's pixels, as ItemRects gives them.
    virtual void MovePointerTo(POINT at) = 0;
    virtual void ReleaseRightButtonAt(POINT at) = 0;
    virtual void PressLeftButtonAt(POINT at) = 0;
};

// Runs open, which tracks a popup menu, and step from inside the tracking once the popup is on
// screen; returns when both are done. A popup that step leaves open is closed with Escape.
void WithOpenPopup(const std::function<void()>& open, const std::function<void(OpenPopup&)>& step);

// A colour's brightness as the eye weighs it (0 black, 255 white), for counting a text's ink.
inline int Gray(COLORREF colour) {
    return (GetRValue(colour) * 11 + GetGValue(colour) * 16 + GetBValue(colour) * 5) / 32;
}

// The exit code of a quit request (PostQuitMessage) waiting for this thread's loop, taken back so
// that it ends nothing; none when no request waits.
std::optional<int> TakeQuitRequest();

// The desktop's handler for addresses

// While it lives, the desktop's handler for addresses (and for mail addresses, where the desktop
// has one of its own) is a fake that records each call: its arguments one a line, then "--end--".
// Under Wine the fake is the one first in PATH when the test started (see tests/support); calls
// there are recorded in one file, so the tests that use it run one at a time.
class FakeOpener {
public:
    FakeOpener();
    ~FakeOpener();
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // The arguments of the first call, waiting up to `timeout` for it; empty when none came.
    std::vector<std::string> WaitForCall(std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
    // Whether a call has started to be recorded (for "nothing was opened" after a wait).
    bool AnyCall() const;

private:
    // Where a call is recorded, as this process reaches it; a record being written ends in ".part".
    std::filesystem::path m_log;
    struct Setup;
    std::unique_ptr<Setup> m_setup;
};

} // namespace gui_test
