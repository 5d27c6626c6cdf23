#include "platform/menu/win32/PopupTracking.h"

#include "platform/gdi/TextCapture.h"
#include "platform/menu/win32/ItemRecords.h"
#include "platform/menu/win32/MenuHandles.h"

#include <commctrl.h>

#include <algorithm>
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

// An item's draw request as the owner hears it, then the CMenu attached to the item's menu: both
// see the program's own item data; the words drawn meanwhile name the item for screen readers.
void DrawOwnerDrawnItem(HWND window, DRAWITEMSTRUCT* draw) {
    const ULONG_PTR held = draw->itemData;
    draw->itemData = menu_items::ProgramData(held);
    const TextCapture words;
    ::DefSubclassProc(window, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(draw));
    if (MenuObject* object = menu_handles::Find(reinterpret_cast<HMENU>(draw->hwndItem))) {
        object->DrawItem(draw);
    }
    if (!words.Runs().empty()) {
        menu_items::Name(held, words.Runs().front().text);
    }
    draw->itemData = held;
}

// A screen reader may ask for an item's name as soon as the popup opens, before its first paint:
// a measured item is drawn once, off screen, for its words.
void DrawForWords(HWND window, HMENU menu, const MEASUREITEMSTRUCT& measure) {
    const HDC screen = ::GetDC(nullptr);
    const HDC dc = ::CreateCompatibleDC(screen);
    const LONG width = std::max<LONG>(1, static_cast<LONG>(measure.itemWidth));
    const LONG height = std::max<LONG>(1, static_cast<LONG>(measure.itemHeight));
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    if (dc && bitmap) {
        const HGDIOBJ old = ::SelectObject(dc, bitmap);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.itemID = measure.itemID;
        draw.itemAction = ODA_DRAWENTIRE;
        draw.hwndItem = reinterpret_cast<HWND>(menu);
        draw.hDC = dc;
        draw.rcItem = RECT{0, 0, width, height};
        draw.itemData = measure.itemData;
        DrawOwnerDrawnItem(window, &draw);
        ::SelectObject(dc, old);
    }
    if (bitmap) {
        ::DeleteObject(bitmap);
    }
    if (dc) {
        ::DeleteDC(dc);
    }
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
        const ULONG_PTR held = measure->itemData;
        const HMENU menu = MenuOfItem(reinterpret_cast<HMENU>(tracked), measure->itemID, held);
        measure->itemData = menu_items::ProgramData(held);
        ::DefSubclassProc(window, message, wParam, lParam);
        if (MenuObject* object = menu_handles::Find(menu)) {
            object->MeasureItem(measure);
        }
        measure->itemData = held;
        if (menu) {
            DrawForWords(window, menu, *measure);
        }
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!draw || draw->CtlType != ODT_MENU) {
            break;
        }
        DrawOwnerDrawnItem(window, draw);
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
