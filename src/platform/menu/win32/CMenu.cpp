/*
 * A CMenu holds one Win32 menu handle. It makes and destroys handles through menu_handles, which
 * counts each made handle as live and ties it to this object. Owner-drawn items go through
 * menu_items, so the system holds a record carrying the program's item data, and Modify drops a
 * record once its item stops holding it. Tracking is passed to TrackOwnerDrawnPopup, whose relay
 * sends measure and draw requests back to the attached CMenu. The accessors first check that the
 * handle is still a live menu and return a failure value otherwise.
 */
#include "platform/menu/CMenu.h"

#include "platform/base/win32/WideText.h"
#include "platform/gdi/win32/ScreenCoordinates.h"
#include "platform/gui/CWnd.h"
#include "platform/menu/win32/ItemRecords.h"
#include "platform/menu/win32/MenuHandles.h"
#include "platform/menu/win32/PopupTracking.h"

#include <string>

namespace {

// All bits set; GetMenuItemID returns this for a missing or dead handle or a negative position.
constexpr UINT kNoSuchItem = 0xFFFFFFFF;

// What the desktop's AppendMenuW and ModifyMenuW take for an item: the text, or with
// MF_OWNERDRAW the item data in place of the text pointer.
struct ItemContent {
    std::wstring text;
    UINT_PTR itemData = 0;
    // The text buffer belongs to the caller's ItemContent, so the pointer stays valid for the
    // AppendMenuW or ModifyMenuW call it is passed to.
    LPCWSTR Pointer(UINT flags) const {
        if ((flags & MF_OWNERDRAW) != 0) {
            return reinterpret_cast<LPCWSTR>(itemData);
        }
        return (flags & MF_SEPARATOR) != 0 ? nullptr : text.c_str();
    }
};

// Item data stays 0: a text item has no record.
ItemContent TextContent(std::u16string_view text) {
    return ItemContent{WideText(text), 0};
}

// A popup item must name a live menu, and a separator holds no command id.
bool Normalize(UINT flags, UINT_PTR& idNewItem) {
    // With MF_POPUP, idNewItem carries the submenu handle, so a dead submenu fails the append or
    // modify before the system sees it.
    if ((flags & MF_POPUP) != 0 && !::IsMenu(reinterpret_cast<HMENU>(idNewItem))) {
        return false;
    }
    // For example, AppendMenu(MF_SEPARATOR, 42, ...) stores command 0.
    if ((flags & MF_SEPARATOR) != 0) {
        idNewItem = 0;
    }
    return true;
}

BOOL Append(HMENU menu, UINT flags, UINT_PTR idNewItem, const ItemContent& content) {
    if (!menu || !::IsMenu(menu) || !Normalize(flags, idNewItem)) {
        return FALSE;
    }
    if ((flags & MF_OWNERDRAW) == 0) {
        return ::AppendMenuW(menu, flags, idNewItem, content.Pointer(flags));
    }
    // The system holds the address of a new record, and the caller's itemData waits inside that
    // record.
    const ItemContent held{{}, menu_items::Make(menu, content.itemData)};
    const BOOL appended = ::AppendMenuW(menu, flags, idNewItem, held.Pointer(flags));
    // No item holds the record, so it goes at once; otherwise it would stay in the records and in
    // LiveCount.
    if (!appended) {
        menu_items::Release(held.itemData);
    }
    return appended;
}

BOOL Modify(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, const ItemContent& content) {
    if (!menu || !::IsMenu(menu) || !Normalize(flags, idNewItem)) {
        return FALSE;
    }
    // The item's record, if it had one, goes with what it held once the item holds something else.
    MENUITEMINFOW before{};
    before.cbSize = sizeof before;
    before.fMask = MIIM_DATA;
    const bool found = ::GetMenuItemInfoW(menu, position, (flags & MF_BYPOSITION) != 0, &before) != FALSE;
    ItemContent held = content;
    if ((flags & MF_OWNERDRAW) != 0) {
        // As in Append, owner-drawn content gets a fresh record.
        held.itemData = menu_items::Make(menu, content.itemData);
    }
    const BOOL modified = ::ModifyMenuW(menu, position, flags, idNewItem, held.Pointer(flags));
    // The item still holds its old data, so only the new record goes.
    if (!modified) {
        if ((flags & MF_OWNERDRAW) != 0) {
            menu_items::Release(held.itemData);
        }
    } else if (found && menu_items::ProgramData(before.dwItemData) != before.dwItemData) {
        menu_items::Release(before.dwItemData);
        // An item made over as text keeps the data it held: no pointer to a record gone.
        if ((flags & MF_OWNERDRAW) == 0) {
            MENUITEMINFOW cleared{};
            cleared.cbSize = sizeof cleared;
            cleared.fMask = MIIM_DATA;
            ::SetMenuItemInfoW(menu, position, (flags & MF_BYPOSITION) != 0, &cleared);
        }
    }
    return modified;
}

} // namespace

// A handle taken out with Detach beforehand outlives the object.
CMenu::~CMenu() {
    if (m_hMenu) {
        DestroyMenu();
    }
}

CMenu* CMenu::FromHandle(HMENU menu) {
    // Only CMenu objects attach themselves to handles.
    return static_cast<CMenu*>(menu_handles::Find(menu));
}

BOOL CMenu::CreateMenu() {
    if (m_hMenu) {
        return FALSE;
    }
    const HMENU menu = menu_handles::Create(false);
    return menu && Attach(menu) ? TRUE : FALSE;
}

BOOL CMenu::CreatePopupMenu() {
    if (m_hMenu) {
        return FALSE;
    }
    const HMENU menu = menu_handles::Create(true);
    return menu && Attach(menu) ? TRUE : FALSE;
}

BOOL CMenu::Attach(HMENU menu) {
    // This fails when the object already holds a handle, or when the handle is dead or held by
    // another object.
    if (m_hMenu || !menu_handles::Attach(menu, this)) {
        return FALSE;
    }
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach() {
    // menu_handles::Detach drops the mapping only when it names this object; the handle comes
    // back, or null if none was held.
    const HMENU menu = m_hMenu;
    menu_handles::Detach(menu, this);
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::DestroyMenu() {
    // Detach clears m_hMenu first, so Forget finds no mapping for this object; a null handle makes
    // Destroy return FALSE.
    return menu_handles::Destroy(Detach()) ? TRUE : FALSE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, std::u16string_view text) {
    return Append(m_hMenu, flags & ~MF_OWNERDRAW, idNewItem, TextContent(text));
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, UINT_PTR itemData) {
    return Append(m_hMenu, flags | MF_OWNERDRAW, idNewItem, ItemContent{{}, itemData});
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idNewItem, std::u16string_view text) {
    return Modify(m_hMenu, position, flags & ~MF_OWNERDRAW, idNewItem, TextContent(text));
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idNewItem, UINT_PTR itemData) {
    return Modify(m_hMenu, position, flags | MF_OWNERDRAW, idNewItem, ItemContent{{}, itemData});
}

int CMenu::GetMenuItemCount() const {
    // -1 for no handle or a dead one.
    return m_hMenu && ::IsMenu(m_hMenu) ? ::GetMenuItemCount(m_hMenu) : -1;
}

UINT CMenu::GetMenuItemID(int position) const {
    if (!m_hMenu || !::IsMenu(m_hMenu) || position < 0) {
        return kNoSuchItem;
    }
    return ::GetMenuItemID(m_hMenu, position);
}

HMENU CMenu::GetSubMenuHandle(int position) const {
    if (!m_hMenu || !::IsMenu(m_hMenu) || position < 0) {
        return nullptr;
    }
    return ::GetSubMenu(m_hMenu, position);
}

CMenu* CMenu::GetSubMenu(int position) const {
    // A submenu that no CMenu attached to gives null, even though the handle exists.
    return FromHandle(GetSubMenuHandle(position));
}

BOOL CMenu::SetMenuItemBitmaps(UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked) {
    if (!m_hMenu || !::IsMenu(m_hMenu)) {
        return FALSE;
    }
    return ::SetMenuItemBitmaps(m_hMenu, item, flags, unchecked, checked);
}

HBITMAP CMenu::GetMenuItemCheckedBitmap(UINT item, UINT flags) const {
    if (!m_hMenu || !::IsMenu(m_hMenu)) {
        return nullptr;
    }
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_CHECKMARKS;
    // MF_BYPOSITION in flags chooses between a position and a command id; only the checked bitmap
    // is returned.
    if (!::GetMenuItemInfoW(m_hMenu, item, (flags & MF_BYPOSITION) != 0, &info)) {
        return nullptr;
    }
    return info.hbmpChecked;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* /*exclude*/) {
    // The point is on the layer's logical screen; the system places the popup in device pixels.
    return TrackOwnerDrawnPopup(m_hMenu, flags, screen::ToDevice(POINT{x, y}), owner ? owner->GetSafeHwnd() : nullptr);
}

// A CMenu of its own draws nothing: only derived menus that own-draw their items answer.
void CMenu::MeasureItem(MEASUREITEMSTRUCT* /*measureItem*/) {}

void CMenu::DrawItem(DRAWITEMSTRUCT* /*drawItem*/) {}

void CMenu::ForgetHandle(HMENU menu) {
    // menu_handles calls this when the handle dies; a call naming another handle leaves the one
    // held alone.
    if (m_hMenu == menu) {
        m_hMenu = nullptr;
    }
}

std::size_t LiveMenuCount() {
    // Handles that are no longer menus are pruned before the count.
    return menu_handles::LiveCount();
}
