#include "platform/gui/Accessibility.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/win32/WindowAccessibles.h"
#include "platform/gui/win32/WindowData.h"

#include <algorithm>
#include <oleacc.h>
#include <utility>

// The system's own accessibility (MSAA, and UI Automation over it) exposes every window with the
// role of its class, its states and its window text as its name. What this layer adds on Windows:
// the name of windows whose text is not what they show (owner-drawn buttons, the backend's own
// windows such as the rows, scroll bars), given as their window text; and objects of its own
// (WindowAccessibles.h) for the list, its entries and the announcements.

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

// UI Automation's LiveSetting property (UIAutomationClient.h of the Windows SDK; MinGW's headers
// lack it). Narrator reads a live region's change only from an object that has it.
constexpr GUID kLiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr long kLivePolite = 1;

// Annotates the window's announcement object as a polite live region, through the system's
// property service (Narrator asks it). Without COM or the service nothing is annotated: NVDA reads
// the change event alone.
void MarkNoticeLive(HWND owner, bool live) {
    IAccPropServices* services = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                  reinterpret_cast<void**>(&services)))) {
        return;
    }
    MSAAPROPID property = kLiveSettingProperty;
    if (live) {
        VARIANT value;
        ::VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = kLivePolite;
        services->SetHwndProp(owner, static_cast<DWORD>(kNoticeObjectId), CHILDID_SELF, property, value);
    } else {
        services->ClearHwndProps(owner, static_cast<DWORD>(kNoticeObjectId), CHILDID_SELF, &property, 1);
    }
    services->Release();
}

} // namespace

void SetAccessibleRole(CWnd& wnd, AccessibleRole role) {
    if (WindowData* data = WindowData::Lookup(wnd.m_hWnd)) {
        data->accessibleRole = static_cast<int>(role);
    }
}

void SetAccessibleName(CWnd& wnd, std::u16string_view name) {
    if (!wnd.m_hWnd || name.empty() || !TextIsOnlyAName(wnd.m_hWnd)) {
        return;
    }
    if (wnd.GetWindowText() != name) {
        wnd.SetWindowText(name);
        // Readers hold the client object of what has the focus: they hear of its new name there.
        ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, wnd.m_hWnd, OBJID_CLIENT, CHILDID_SELF);
    }
}

void SetAccessibleList(CWnd& owner, std::u16string_view name, const std::vector<CWnd*>& entries) {
    WindowData* data = WindowData::Lookup(owner.m_hWnd);
    if (!data || data->hasAccessibleList) {
        return;
    }
    data->hasAccessibleList = true;
    data->accessibleListName = std::u16string(name);
    data->accessibleListCount = 0;
    for (const CWnd* entry : entries) {
        if (entry && entry->m_hWnd) {
            data->accessibleEntries.push_back(entry->m_hWnd);
        }
    }
}

void SetAccessibleListCount(CWnd& owner, int count) {
    WindowData* data = WindowData::Lookup(owner.m_hWnd);
    if (!data || !data->hasAccessibleList) {
        return;
    }
    count = std::clamp(count, 0, static_cast<int>(data->accessibleEntries.size()));
    if (data->accessibleListCount == count) {
        return;
    }
    data->accessibleListCount = count;
    // Readers drop what they hold of the list's children and read them again.
    ::NotifyWinEvent(EVENT_OBJECT_REORDER, owner.m_hWnd, kListObjectId, CHILDID_SELF);
}

void FocusListEntry(CWnd& entry) {
    // The entry keeps the focus itself (a dialog focused otherwise hands it on to its first tab
    // stop), and the system tells readers of it: EVENT_OBJECT_FOCUS for the entry's client
    // object, the list item.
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

void Announce(CWnd& window, std::u16string_view text) {
    WindowData* data = WindowData::Lookup(window.m_hWnd);
    if (!data) {
        return;
    }
    const bool first = !data->hasAccessibleNotice;
    data->hasAccessibleNotice = true;
    data->accessibleNotice = std::u16string(text);
    if (first) {
        MarkNoticeLive(window.m_hWnd, true);
        ::NotifyWinEvent(EVENT_OBJECT_REORDER, window.m_hWnd, OBJID_CLIENT, CHILDID_SELF);
    }
    if (text.empty()) {
        return;
    }
    // NVDA reads the name of a live region that changed, Narrator that of one annotated as live;
    // both without moving the focus. Every announcement is one change, a repeated text too.
    ::NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, window.m_hWnd, kNoticeObjectId, CHILDID_SELF);
}

void InstallWindowAccessibility() {}

void ReleaseWindowAccessibility(WindowData& data) {
    if (data.hasAccessibleNotice && data.owner && data.owner->m_hWnd) {
        MarkNoticeLive(data.owner->m_hWnd, false);
    }
    data.hasAccessibleNotice = false;
    data.hasAccessibleList = false;
    data.accessibleEntries.clear();
    data.accessibleListCount = 0;
}
