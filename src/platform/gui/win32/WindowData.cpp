#include "platform/gui/win32/WindowData.h"

#include "platform/gui/Accessibility.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/win32/FocusMark.h"
#include "platform/gui/win32/ScrollBarInput.h"
#include "platform/gui/win32/ToolTipRelay.h"
#include "platform/gui/win32/WindowAccessibles.h"
#include "platform/gui/win32/WindowScale.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr wchar_t kPlainClass[] = L"QuellmarkWindow";
constexpr wchar_t kDialogClass[] = L"QuellmarkDialog";

// Windows of the user-interface thread only: no lock.
std::unordered_map<HWND, std::unique_ptr<WindowData>>& Windows() {
    static std::unordered_map<HWND, std::unique_ptr<WindowData>> windows;
    return windows;
}

thread_local CWnd* t_creating = nullptr;

void RegisterOwnClasses() {
    static const bool registered = [] {
        WNDCLASSEXW plain{};
        plain.cbSize = sizeof plain;
        plain.style = CS_DBLCLKS;
        plain.lpfnWndProc = &WindowData::Procedure;
        plain.hInstance = ::GetModuleHandleW(nullptr);
        plain.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        plain.lpszClassName = kPlainClass;
        WNDCLASSEXW dialog = plain;
        // A dialog is drawn on the desktop's face colour until its own painting covers it, as
        // the system's dialog class does.
        dialog.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        dialog.cbWndExtra = DLGWINDOWEXTRA;
        dialog.lpszClassName = kDialogClass;
        return ::RegisterClassExW(&plain) != 0 && ::RegisterClassExW(&dialog) != 0;
    }();
    (void)registered;
}

BOOL CALLBACK DropProperty(HWND handle, LPWSTR name, HANDLE, ULONG_PTR) {
    // Atoms come as integers, names as strings; RemovePropW takes either.
    ::RemovePropW(handle, name);
    return TRUE;
}

bool IsScrollBar(HWND handle) {
    wchar_t name[32] = {};
    ::GetClassNameW(handle, name, 32);
    return ::lstrcmpiW(name, L"ScrollBar") == 0;
}

bool IsOwnDialog(HWND handle) {
    wchar_t name[32] = {};
    ::GetClassNameW(handle, name, 32);
    return ::lstrcmpW(name, kDialogClass) == 0;
}

bool IsSystemButton(HWND handle) {
    wchar_t name[16] = {};
    ::GetClassNameW(handle, name, 16);
    return ::lstrcmpiW(name, L"BUTTON") == 0;
}

// The system routes no pointer press and no key to a disabled window, but a message sent to one
// still reaches its control's own procedure, which would press and click all the same (so would
// an accessibility client's BM_CLICK). A disabled control never acts, whatever brings the
// message: a press is not taken, and a press begun before the control was disabled ends without
// its click. True when the message is dealt with here.
bool KeepDisabledControlStill(HWND handle, WNDPROC control, UINT message, WPARAM wParam) {
    if (::IsWindowEnabled(handle)) {
        return false;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case BM_CLICK:
        return true;
    case WM_LBUTTONUP:
        if (::GetCapture() == handle) {
            ::ReleaseCapture(); // the control hears WM_CAPTURECHANGED and lets go without a click
        }
        return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (wParam != VK_SPACE) {
            return false;
        }
        if (!IsSystemButton(handle)) {
            return false;
        }
        if (message == WM_KEYUP) {
            ::CallWindowProcW(control, handle, BM_SETSTATE, FALSE, 0); // let go of a Space begun before
        }
        return true;
    default:
        return false;
    }
}

// A child draws over its parent's face, as on the other backend, which composes children over
// their parent. When a child paints while its parent has still to paint the part beneath it, the
// parent paints first: the system takes what the child paints out of the parent's pending paint,
// so whatever the child leaves undrawn (a button without pictures) would otherwise show a surface
// that nobody ever painted.
void PaintParentFirst(HWND child) {
    if ((::GetWindowLongW(child, GWL_STYLE) & WS_CHILD) == 0) {
        return;
    }
    HWND parent = ::GetParent(child);
    if (!parent || (::GetWindowLongW(parent, GWL_STYLE) & WS_CLIPCHILDREN) != 0 ||
        !::GetUpdateRect(parent, nullptr, FALSE)) {
        return;
    }
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
    HRGN pending = ::CreateRectRgn(0, 0, 0, 0);
    if (pending && ::GetUpdateRgn(parent, pending, FALSE) > NULLREGION && ::RectInRegion(pending, &place)) {
        ::RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
    }
    if (pending) {
        ::DeleteObject(pending);
    }
}

} // namespace

HWND WindowData::s_focusKept = nullptr;

WindowData* WindowData::Lookup(HWND handle) {
    if (!handle) {
        return nullptr;
    }
    auto found = Windows().find(handle);
    return found == Windows().end() ? nullptr : found->second.get();
}

const wchar_t* WindowData::SystemClassName(std::u16string_view className, bool* ownClass) {
    *ownClass = false;
    if (className == kWindowClassPlain || className == kWindowClassDialog) {
        RegisterOwnClasses();
        *ownClass = true;
        return className == kWindowClassPlain ? kPlainClass : kDialogClass;
    }
    if (className == kWindowClassButton) {
        return L"BUTTON";
    }
    if (className == kWindowClassStatic) {
        return L"STATIC";
    }
    if (className == kWindowClassScrollBar) {
        return L"SCROLLBAR";
    }
    return nullptr;
}

void WindowData::ExpectCreation(CWnd* wnd) {
    t_creating = wnd;
}

bool WindowData::Subclass(HWND handle, CWnd* wnd) {
    if (!::IsWindow(handle) || Lookup(handle)) {
        return false;
    }
    WindowData* data = Attach(handle, wnd);
    auto previous = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(handle, GWLP_WNDPROC));
    if (previous != &WindowData::Procedure) {
        data->originalProc = previous;
        ::SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowData::Procedure));
    }
    return true;
}

WindowData* WindowData::Attach(HWND handle, CWnd* wnd) {
    auto data = std::make_unique<WindowData>();
    data->owner = wnd;
    data->dpi = WindowScale(handle).Dpi();
    WindowData* raw = data.get();
    Windows()[handle] = std::move(data);
    wnd->m_hWnd = handle;
    return raw;
}

WindowData::~WindowData() {
    SetLogicalRegion(nullptr);
}

void WindowData::SetLogicalRegion(HRGN region) {
    if (logicalRegion) {
        ::DeleteObject(logicalRegion);
        logicalRegion = nullptr;
    }
    if (!region) {
        return;
    }
    logicalRegion = ::CreateRectRgn(0, 0, 0, 0);
    if (logicalRegion && ::CombineRgn(logicalRegion, region, nullptr, RGN_COPY) == ERROR) {
        ::DeleteObject(logicalRegion);
        logicalRegion = nullptr;
    }
}

int WindowData::ApplyRegion(HWND handle, HRGN logical, UINT dpi, BOOL redraw) {
    if (!logical) {
        return ::SetWindowRgn(handle, nullptr, redraw);
    }
    // The system takes the region it is given for its own: it gets a copy, so the caller keeps
    // (and may change or delete) the original.
    const WindowScale scale(dpi);
    HRGN device = nullptr;
    if (scale.IsIdentity()) {
        device = ::CreateRectRgn(0, 0, 0, 0);
        if (device && ::CombineRgn(device, logical, nullptr, RGN_COPY) == ERROR) {
            ::DeleteObject(device);
            device = nullptr;
        }
    } else {
        device = scale.RegionToDevice(logical);
    }
    if (!device) {
        return 0;
    }
    int result = ::SetWindowRgn(handle, device, redraw);
    if (!result) {
        ::DeleteObject(device);
    }
    return result;
}

void WindowData::FollowDpi(HWND handle, UINT dpi, const RECT& suggested) {
    WindowData* data = Lookup(handle);
    if (!data || dpi == 0 || dpi == data->dpi) {
        return;
    }
    const UINT old = data->dpi;
    // Per-monitor awareness leaves the layout to the program: the window takes the size the
    // system suggests, and every window inside keeps its logical place at the new scale.
    struct Placed {
        HWND handle;
        RECT place; // in its parent's client area, device pixels at the old DPI
    };
    std::vector<Placed> inside;
    ::EnumChildWindows(
        handle,
        [](HWND child, LPARAM list) -> BOOL {
            RECT r;
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
            reinterpret_cast<std::vector<Placed>*>(list)->push_back({child, r});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&inside));
    auto rescale = [&](int v) { return ::MulDiv(v, static_cast<int>(dpi), static_cast<int>(old)); };
    data->dpi = dpi;
    ::SetWindowPos(handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const Placed& child : inside) {
        const RECT& r = child.place;
        ::SetWindowPos(child.handle, nullptr, rescale(r.left), rescale(r.top), rescale(r.right) - rescale(r.left),
                       rescale(r.bottom) - rescale(r.top), SWP_NOZORDER | SWP_NOACTIVATE);
        if (WindowData* childData = Lookup(child.handle)) {
            childData->dpi = dpi;
            ApplyRegion(child.handle, childData->logicalRegion, dpi, FALSE);
        }
    }
    ApplyRegion(handle, data->logicalRegion, dpi, FALSE);
    ::RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT WindowData::CallDefault(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowData* data = Lookup(handle);
    if (data && data->originalProc && (message == WM_KEYDOWN || message == WM_MOUSEWHEEL) && IsScrollBar(handle) &&
        HandleScrollBarInput(handle, message, wParam, data->wheel)) {
        return 0;
    }
    if (data && data->originalProc) {
        if (KeepDisabledControlStill(handle, data->originalProc, message, wParam)) {
            return 0;
        }
        return ::CallWindowProcW(data->originalProc, handle, message, wParam, lParam);
    }
    // The system's controls keep their font; the plain and dialog classes keep it here.
    if (data && message == WM_SETFONT) {
        data->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) {
            ::InvalidateRect(handle, nullptr, TRUE);
        }
        return 0;
    }
    if (data && message == WM_GETFONT) {
        return reinterpret_cast<LRESULT>(data->font);
    }
    if (data && message == WM_DPICHANGED) {
        FollowDpi(handle, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    }
    // As the system's dialog manager does: a child dialog is a group of controls, not a control,
    // and hands the focus it gets on to its first tab stop, which keys can then act on. A list
    // entry given the focus for itself keeps it.
    if (data && message == WM_SETFOCUS && IsOwnDialog(handle) &&
        (::GetWindowLongW(handle, GWL_STYLE) & WS_CHILD) != 0 && handle != s_focusKept) {
        if (HWND first = ::GetNextDlgTabItem(handle, nullptr, FALSE); first && first != handle) {
            ::SetFocus(first);
        }
        return 0;
    }
    // As the system's dialog manager does: closing a dialog is its Cancel.
    if (data && message == WM_CLOSE && IsOwnDialog(handle)) {
        ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return ::DefWindowProcW(handle, message, wParam, lParam);
}

bool WindowData::PointerStillInside(HWND handle) {
    // All in the system's device pixels.
    POINT point;
    if (!::IsWindowVisible(handle) || !(::GetCursorPos)(&point)) {
        return false;
    }
    RECT rect;
    if (!::GetWindowRect(handle, &rect) || !::PtInRect(&rect, point)) {
        return false;
    }
    HWND under = ::WindowFromPoint(point);
    return under == handle || ::IsChild(handle, under);
}

void WindowData::NotePointerMove(HWND handle) {
    WindowData* data = Lookup(handle);
    if (!data) {
        return;
    }
    if (data->leavePending) {
        ::KillTimer(handle, kLeaveWatchTimer);
        data->leavePending = false;
    }
    if (!data->trackingLeave) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle, 0};
        data->trackingLeave = ::TrackMouseEvent(&track) != FALSE;
    }
}

LRESULT CALLBACK WindowData::Procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Lookup(handle)) {
        // The first message of a window being created by CWnd::CreateEx (WM_GETMINMAXINFO or
        // WM_NCCREATE) attaches it, so the object sees its creation messages too.
        CWnd* wnd = t_creating;
        if (!wnd) {
            return ::DefWindowProcW(handle, message, wParam, lParam);
        }
        t_creating = nullptr;
        Attach(handle, wnd);
    }
    return Route(handle, message, wParam, lParam);
}

LRESULT WindowData::Route(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowData* data = Lookup(handle);
    CWnd* wnd = data->owner;
    switch (message) {
    case WM_MOUSEMOVE:
        NotePointerMove(handle);
        RelayPointerToToolTip(handle, message, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        RelayPointerToToolTip(handle, message, wParam, lParam);
        break;
    case WM_MOUSELEAVE:
        // The system says the pointer left when it went into a child; the layer's windows hear
        // of it when it has left them and their children, so watch until it has.
        data->trackingLeave = false;
        if (PointerStillInside(handle)) {
            data->leavePending = true;
            ::SetTimer(handle, kLeaveWatchTimer, kLeaveWatchMs, nullptr);
            return 0;
        }
        ToolTipPointerLeft(handle);
        break;
    case WM_TIMER:
        if (wParam != kLeaveWatchTimer) {
            break;
        }
        if (PointerStillInside(handle)) {
            return 0;
        }
        ::KillTimer(handle, kLeaveWatchTimer);
        data->leavePending = false;
        ToolTipPointerLeft(handle);
        return wnd->Dispatch(WM_MOUSELEAVE, 0, 0);
    case WM_PAINT:
        PaintParentFirst(handle);
        break;
    case WM_GETOBJECT: {
        LRESULT answer = 0;
        if (AnswerAccessibleObject(handle, wParam, lParam, &answer)) {
            return answer;
        }
        break;
    }
    default:
        break;
    }
    LRESULT result = wnd->Dispatch(message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        PaintFocusMark(handle);
        break;
    case WM_SETFOCUS:
        RefreshFocusMark(reinterpret_cast<HWND>(wParam), handle);
        break;
    case WM_NCDESTROY:
        Detach(handle);
        break;
    default:
        break;
    }
    return result;
}

void WindowData::Detach(HWND handle) {
    auto found = Windows().find(handle);
    if (found == Windows().end()) {
        return;
    }
    ReleaseWindowAccessibility(*found->second);
    std::unique_ptr<WindowData> data = std::move(found->second);
    Windows().erase(found);
    if (data->originalProc) {
        ::SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(data->originalProc));
    }
    // Properties left on a window that goes are the system's to leak: take them off.
    ::EnumPropsExW(handle, &DropProperty, 0);
    CWnd* owner = data->owner;
    owner->m_hWnd = nullptr;
    owner->PostNcDestroy();
}
