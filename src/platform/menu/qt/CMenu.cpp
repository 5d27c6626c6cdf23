/*
 * Implements CMenu over menu_registry, where each handle keys a record holding the ordered items
 * and the attached object. Every method looks up the record of m_hMenu afresh, so a destroyed
 * handle makes calls fail instead of touching freed data. MakeItem builds an item from a
 * description. AppendItem pushes that item to the end, and ModifyItem writes it over a located
 * item. The public overloads decide whether the item is owner-drawn by clearing or setting
 * MF_OWNERDRAW, and popups are tracked by PopupMenuWidget.
 */
#include "platform/menu/CMenu.h"

#include "platform/menu/qt/MenuRegistry.h"
#include "platform/menu/qt/PopupMenuWidget.h"

namespace {

// The type and state bits an item keeps; MF_BYPOSITION and MF_END only steer the call.
constexpr UINT kStoredFlags = ~(MF_BYPOSITION | MF_END);

bool MakeItem(UINT flags, UINT_PTR idNewItem, std::u16string_view text, UINT_PTR itemData, MenuItem& item) {
    item.flags = flags & kStoredFlags;
    item.id = idNewItem;
    if (item.IsPopup()) {
        // A popup must be a live menu; and it holds no command id of its own.
        if (!menu_registry::Find(item.Popup())) {
            return false;
        }
    }
    // A separator always reports command id 0, whatever id the caller passed.
    if (item.IsSeparator()) {
        item.id = 0;
    }
    // An owner-drawn item keeps only its item data, and any other item only its text.
    if ((flags & MF_OWNERDRAW) != 0) {
        item.itemData = itemData;
    } else {
        item.text.assign(text);
    }
    return true;
}

bool AppendItem(HMENU menu, UINT flags, UINT_PTR idNewItem, std::u16string_view text, UINT_PTR itemData) {
    MenuRecord* record = menu_registry::Find(menu);
    MenuItem item;
    // A dead menu or a dead popup handle leaves the menu unchanged.
    if (!record || !MakeItem(flags, idNewItem, text, itemData, item)) {
        return false;
    }
    record->items.push_back(std::move(item));
    return true;
}

bool ModifyItem(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, std::u16string_view text,
                UINT_PTR itemData) {
    // Locate finds the item by position or by the first matching command id searched depth first,
    // and ref.menu is null when nothing is found.
    const menu_registry::ItemRef ref = menu_registry::Locate(menu, position, flags);
    MenuItem item;
    if (!ref.menu || !MakeItem(flags, idNewItem, text, itemData, item)) {
        return false;
    }
    // The bitmaps belong to the place in the menu, not to the description being replaced.
    item.checkedBitmap = ref.item()->checkedBitmap;
    item.uncheckedBitmap = ref.item()->uncheckedBitmap;
    *ref.item() = std::move(item);
    return true;
}

} // namespace

CMenu::~CMenu() {
    if (m_hMenu) {
        DestroyMenu();
    }
}

CMenu* CMenu::FromHandle(HMENU menu) {
    const MenuRecord* record = menu_registry::Find(menu);
    // Only CMenu objects attach themselves to handles.
    return record ? static_cast<CMenu*>(record->object) : nullptr;
}

BOOL CMenu::CreateMenu() {
    if (m_hMenu) {
        return FALSE;
    }
    // A freshly created handle has no object yet, so Attach takes it.
    return Attach(menu_registry::Create(false));
}

BOOL CMenu::CreatePopupMenu() {
    if (m_hMenu) {
        return FALSE;
    }
    return Attach(menu_registry::Create(true));
}

BOOL CMenu::Attach(HMENU menu) {
    MenuRecord* record = menu_registry::Find(menu);
    // One object per handle and one handle per object, so two CMenus never destroy the same menu.
    if (m_hMenu || !record || record->object) {
        return FALSE;
    }
    record->object = this;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach() {
    const HMENU menu = m_hMenu;
    // The record is cleared only when it points at this object, while m_hMenu is cleared even for
    // a dead handle.
    if (MenuRecord* record = menu_registry::Find(menu); record && record->object == this) {
        record->object = nullptr;
    }
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::DestroyMenu() {
    // Detaching first means the registry's Destroy finds no object and does not call back into
    // ForgetHandle here; a null handle makes Destroy fail and return FALSE.
    const HMENU menu = Detach();
    return menu_registry::Destroy(menu) ? TRUE : FALSE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, std::u16string_view text) {
    // The text overload never makes an owner-drawn item, even when the caller passes MF_OWNERDRAW.
    return AppendItem(m_hMenu, flags & ~MF_OWNERDRAW, idNewItem, text, 0) ? TRUE : FALSE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, UINT_PTR itemData) {
    return AppendItem(m_hMenu, flags | MF_OWNERDRAW, idNewItem, {}, itemData) ? TRUE : FALSE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idNewItem, std::u16string_view text) {
    return ModifyItem(m_hMenu, position, flags & ~MF_OWNERDRAW, idNewItem, text, 0) ? TRUE : FALSE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idNewItem, UINT_PTR itemData) {
    return ModifyItem(m_hMenu, position, flags | MF_OWNERDRAW, idNewItem, {}, itemData) ? TRUE : FALSE;
}

int CMenu::GetMenuItemCount() const {
    const MenuRecord* record = menu_registry::Find(m_hMenu);
    return record ? static_cast<int>(record->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const {
    const MenuRecord* record = menu_registry::Find(m_hMenu);
    if (!record || position < 0 || static_cast<std::size_t>(position) >= record->items.size()) {
        return 0xFFFFFFFF;
    }
    const MenuItem& item = record->items[static_cast<std::size_t>(position)];
    // A popup item answers like a bad position, so a caller cannot tell the two apart.
    return item.IsPopup() ? 0xFFFFFFFF : static_cast<UINT>(item.id);
}

HMENU CMenu::GetSubMenuHandle(int position) const {
    const MenuRecord* record = menu_registry::Find(m_hMenu);
    if (!record || position < 0 || static_cast<std::size_t>(position) >= record->items.size()) {
        return nullptr;
    }
    return record->items[static_cast<std::size_t>(position)].Popup();
}

CMenu* CMenu::GetSubMenu(int position) const {
    // This is null both for a popup without an attached object and for an item that is no popup.
    return FromHandle(GetSubMenuHandle(position));
}

BOOL CMenu::SetMenuItemBitmaps(UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked) {
    const menu_registry::ItemRef ref = menu_registry::Locate(m_hMenu, item, flags);
    if (!ref.menu) {
        return FALSE;
    }
    // ModifyMenu carries these bitmaps over, so they stay with the item's place when it is
    // replaced.
    ref.item()->uncheckedBitmap = unchecked;
    ref.item()->checkedBitmap = checked;
    return TRUE;
}

HBITMAP CMenu::GetMenuItemCheckedBitmap(UINT item, UINT flags) const {
    const menu_registry::ItemRef ref = menu_registry::Locate(m_hMenu, item, flags);
    return ref.menu ? ref.item()->checkedBitmap : nullptr;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* /*exclude*/) {
    return PopupMenuWidget::Track(m_hMenu, flags, POINT{x, y}, owner);
}

// A CMenu of its own draws nothing: only derived menus that own-draw their items answer.
void CMenu::MeasureItem(MEASUREITEMSTRUCT* /*measureItem*/) {}

void CMenu::DrawItem(DRAWITEMSTRUCT* /*drawItem*/) {}

void CMenu::ForgetHandle(HMENU menu) {
    // The registry calls this when the handle dies as a popup of a destroyed parent, and
    // afterwards the destructor has nothing to destroy.
    if (m_hMenu == menu)
        m_hMenu = nullptr;
}

// A handle is a menu exactly while the registry still holds its record.
BOOL IsMenu(HMENU menu) {
    return menu_registry::Find(menu) ? TRUE : FALSE;
}

std::size_t LiveMenuCount() {
    return menu_registry::LiveCount();
}
