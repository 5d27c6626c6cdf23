#include "platform/gui/Accessibility.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/win32/WindowData.h"

#include <utility>

// The system's own accessibility (MSAA, and UI Automation over it) already exposes every window
// with the role of its class, its states and its window text as its name. What this layer adds on
// Windows is the name of windows whose text is not what they show: owner-drawn buttons, the
// backend's own windows (child dialogs such as the rows) and scroll bars, whose window text the
// system reads as their name and never paints. Roles of lists and list entries, list positions and
// announcements need an accessible object of the layer's own (WM_GETOBJECT), which is not built:
// on Windows the rows are read as groups named by their line.

namespace {

bool TextIsOnlyAName(HWND handle) {
    wchar_t className[32] = {};
    ::GetClassNameW(handle, className, 32);
    if (::lstrcmpiW(className, L"Static") == 0) {
        return false; // a label shows its text
    }
    if (::lstrcmpiW(className, L"Button") == 0) {
        return (static_cast<DWORD>(::GetWindowLongW(handle, GWL_STYLE)) & BS_TYPEMASK) == BS_OWNERDRAW;
    }
    return true;
}

} // namespace

void SetAccessibleRole(CWnd&, AccessibleRole) {}

void SetAccessibleName(CWnd& wnd, std::u16string_view name) {
    if (!wnd.m_hWnd || name.empty() || !TextIsOnlyAName(wnd.m_hWnd)) {
        return;
    }
    if (wnd.GetWindowText() != name) {
        wnd.SetWindowText(name);
        // Readers hear of the new name as they would of the system's own change.
        ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, wnd.m_hWnd, OBJID_WINDOW, CHILDID_SELF);
    }
}

void SetAccessibleList(CWnd&, std::u16string_view, const std::vector<CWnd*>&) {}

void SetAccessibleListCount(CWnd&, int) {}

void FocusListEntry(CWnd& entry) {
    if (entry.m_hWnd) {
        const HWND previous = std::exchange(WindowData::s_focusKept, entry.m_hWnd);
        ::SetFocus(entry.m_hWnd);
        WindowData::s_focusKept = previous;
    }
}

void NotifyFocusReplaced(CWnd& focused) {
    if (focused.m_hWnd && ::GetForegroundWindow() == ::GetAncestor(focused.m_hWnd, GA_ROOT)) {
        ::NotifyWinEvent(EVENT_OBJECT_FOCUS, focused.m_hWnd, OBJID_CLIENT, CHILDID_SELF);
    }
}

void Announce(CWnd&, std::u16string_view) {}

void InstallWindowAccessibility() {}

void ReleaseWindowAccessibility(WindowData&) {}
