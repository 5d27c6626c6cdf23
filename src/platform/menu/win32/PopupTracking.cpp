#include "platform/menu/win32/PopupTracking.h"

#include "platform/menu/win32/MenuHandles.h"

#include <commctrl.h>

#include <optional>

namespace {

constexpr UINT_PTR kRelayId = 0x51E1;
constexpr wchar_t kOwnerClass[] = L"QuellmarkPopupOwner";

bool& Tracking() {
    static bool tracking = false;
    return tracking;
}

// The menu, among `menu` and its popups, that holds the owner-drawn item a measure request is
// about: the request names the item by its command id and data only.
HMENU MenuOfItem(HMENU menu, UINT id, ULONG_PTR data) {
    const int count = ::GetMenuItemCount(menu);
    for (int at = 0; at < count; ++at) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_DATA | MIIM_FTYPE | MIIM_SUBMENU;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(at), TRUE, &info)) {
            continue;
        }
        const bool sameId = info.wID == id || reinterpret_cast<UINT_PTR>(info.hSubMenu) == id;
        if ((info.fType & MFT_OWNERDRAW) != 0 && info.dwItemData == data && sameId) {
            return menu;
        }
        if (info.hSubMenu) {
            if (const HMENU inner = MenuOfItem(info.hSubMenu, id, data)) {
                return inner;
            }
        }
    }
    return nullptr;
}

// Sits in front of the owner's window procedure while the popup is tracked. The owner hears each
// measure and draw request of a menu item first, as it always does; then the CMenu attached to
// the item's menu measures or draws it.
LRESULT CALLBACK RelayOwnerDraw(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                DWORD_PTR tracked) {
    switch (message) {
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!measure || measure->CtlType != ODT_MENU) {
            break;
        }
        ::DefSubclassProc(window, message, wParam, lParam);
        const HMENU menu = MenuOfItem(reinterpret_cast<HMENU>(tracked), measure->itemID, measure->itemData);
        if (MenuObject* object = menu_handles::Find(menu)) {
            object->MeasureItem(measure);
        }
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!draw || draw->CtlType != ODT_MENU) {
            break;
        }
        ::DefSubclassProc(window, message, wParam, lParam);
        if (MenuObject* object = menu_handles::Find(reinterpret_cast<HMENU>(draw->hwndItem))) {
            object->DrawItem(draw);
        }
        return TRUE;
    }
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(window, RelayOwnerDraw, id);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// Owns a popup tracked without an owner window: the desktop's tracking needs one.
class StandInOwner {
public:
    StandInOwner() {
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kOwnerClass;
        ::RegisterClassW(&windowClass); // fails harmlessly when registered before
        m_window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                     instance, nullptr);
        // A popup closes at a click elsewhere only when its owner is in the foreground.
        if (m_window) {
            ::SetForegroundWindow(m_window);
        }
    }
    ~StandInOwner() {
        if (m_window) {
            ::DestroyWindow(m_window);
        }
    }
    StandInOwner(const StandInOwner&) = delete;
    StandInOwner& operator=(const StandInOwner&) = delete;

    HWND Window() const { return m_window; }

private:
    HWND m_window = nullptr;
};

} // namespace

BOOL TrackOwnerDrawnPopup(HMENU menu, UINT flags, POINT at, HWND owner) {
    if (Tracking() || !::IsMenu(menu) || ::GetMenuItemCount(menu) <= 0) {
        return FALSE;
    }
    const bool ownerGiven = owner && ::IsWindow(owner);
    std::optional<StandInOwner> standIn;
    if (!ownerGiven) {
        owner = standIn.emplace().Window();
    }
    if (!owner || !::SetWindowSubclass(owner, RelayOwnerDraw, kRelayId, reinterpret_cast<DWORD_PTR>(menu))) {
        return FALSE;
    }
    Tracking() = true;
    const BOOL result = ::TrackPopupMenu(menu, flags, at.x, at.y, 0, owner, nullptr);
    Tracking() = false;
    if (::IsWindow(owner)) {
        ::RemoveWindowSubclass(owner, RelayOwnerDraw, kRelayId);
        // A popup opened for a notification icon closes at the next click elsewhere only when its
        // owner's thread gets a message after the tracking; a harmless one does.
        if (ownerGiven) {
            ::PostMessageW(owner, WM_NULL, 0, 0);
        }
    }
    return result;
}
