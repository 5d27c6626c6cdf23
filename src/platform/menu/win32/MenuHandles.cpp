#include "platform/menu/win32/MenuHandles.h"

#include "platform/menu/win32/ItemRecords.h"

#include <unordered_map>
#include <unordered_set>

namespace {

std::unordered_map<HMENU, MenuObject*>& Objects() {
    static std::unordered_map<HMENU, MenuObject*> objects;
    return objects;
}

std::unordered_set<HMENU>& Created() {
    static std::unordered_set<HMENU> created;
    return created;
}

// Lets go of a handle that is about to die, and of the popups listed in it, depth first.
void Forget(HMENU menu) {
    const int count = ::GetMenuItemCount(menu);
    for (int at = 0; at < count; ++at) {
        if (const HMENU popup = ::GetSubMenu(menu, at)) {
            Forget(popup);
        }
    }
    if (const auto found = Objects().find(menu); found != Objects().end()) {
        MenuObject* object = found->second;
        Objects().erase(found);
        object->ForgetHandle(menu);
    }
    Created().erase(menu);
    menu_items::ForgetMenu(menu);
}

} // namespace

namespace menu_handles {

HMENU Create(bool popup) {
    const HMENU menu = popup ? ::CreatePopupMenu() : ::CreateMenu();
    if (menu) {
        Created().insert(menu);
    }
    return menu;
}

MenuObject* Find(HMENU menu) {
    const auto found = Objects().find(menu);
    if (found == Objects().end()) {
        return nullptr;
    }
    // Destroyed behind our back (a menu the desktop took down with its window, say).
    if (!::IsMenu(menu)) {
        Objects().erase(found);
        return nullptr;
    }
    return found->second;
}

bool Attach(HMENU menu, MenuObject* object) {
    if (!menu || !::IsMenu(menu) || Find(menu)) {
        return false;
    }
    Objects()[menu] = object;
    return true;
}

void Detach(HMENU menu, const MenuObject* object) {
    if (const auto found = Objects().find(menu); found != Objects().end() && found->second == object) {
        Objects().erase(found);
    }
}

bool Destroy(HMENU menu) {
    if (!menu || !::IsMenu(menu)) {
        return false;
    }
    Forget(menu);
    return ::DestroyMenu(menu) != FALSE;
}

std::size_t LiveCount() {
    // A handle can also die with the window whose bar it was: only those still menus count.
    std::erase_if(Created(), [](HMENU menu) { return !::IsMenu(menu); });
    return Created().size();
}

} // namespace menu_handles
