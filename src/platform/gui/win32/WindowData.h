#pragma once

// What the Win32 backend keeps beside a window's handle: the object it is attached to, the window
// procedure it had before (a control of the system's classes), its running timers, its font (the
// plain and dialog classes do not keep one) and whether the pointer is being watched for leaving.
// The one window procedure of the backend starts here: it finds the object of a handle and sends
// the message through CWnd::Dispatch.

#include "platform/base/WinTypes.h"
#include "platform/gui/WheelSteps.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

class CWnd;

class WindowData {
public:
    CWnd* owner = nullptr;
    WNDPROC originalProc = nullptr; // null: the backend's own class (DefWindowProcW)
    std::set<UINT_PTR> timers;
    HFONT font = nullptr;
    bool trackingLeave = false;
    bool leavePending = false; // the pointer went into a child: wait for it to leave the whole window
    UINT dpi = 96;                  // the DPI the window was last laid out at
    HRGN logicalRegion = nullptr;   // the window's shape in logical pixels (its own copy), or none
    WheelSteps wheel;               // a scroll bar's fractions of a wheel notch

    // What screen readers learn beyond the system's own objects (Accessibility.cpp).
    int accessibleRole = 0;               // an AccessibleRole
    bool hasAccessibleList = false;       // some of the children are the entries of one list
    std::u16string accessibleListName;
    std::vector<HWND> accessibleEntries;  // child windows, in the list's order
    int accessibleListCount = 0;          // the first this many entries are listed
    bool hasAccessibleNotice = false;     // the window has announced something
    std::u16string accessibleNotice;      // what it announced last

    ~WindowData();
    void SetLogicalRegion(HRGN region);
    // Gives the window the shape at a DPI (a copy: the system owns what it is given).
    static int ApplyRegion(HWND handle, HRGN logical, UINT dpi, BOOL redraw);

    static WindowData* Lookup(HWND handle);
    // The registered class for a class name of CWnd.h: the backend's own for plain windows and
    // dialogs, the system's for controls (then subclassed).
    static const wchar_t* SystemClassName(std::u16string_view className, bool* ownClass);
    // Makes the next window created on this thread belong to wnd from its first message on.
    static void ExpectCreation(CWnd* wnd);
    // Attaches a window of a system class made elsewhere (a dialog's control) to wnd.
    static bool Subclass(HWND handle, CWnd* wnd);
    // The default processing of the window's class.
    static LRESULT CallDefault(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    // For CWnd's handlers: the pointer left (or went into a child); starts and stops the watch.
    static void NotePointerMove(HWND handle);
    static bool PointerStillInside(HWND handle);

    static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

    // The list entry being given the focus for itself (FocusListEntry), which a child dialog then
    // keeps instead of handing it on to its first tab stop.
    static HWND s_focusKept;

    // A timer id of the backend's own, never one the program sets (the pointer-leave watch).
    static constexpr UINT_PTR kLeaveWatchTimer = 0x51AE7001;
    static constexpr UINT kLeaveWatchMs = 50;

private:
    static LRESULT Route(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    static void Detach(HWND handle);
    static WindowData* Attach(HWND handle, CWnd* wnd);
    static void FollowDpi(HWND handle, UINT dpi, const RECT& suggested);
};
