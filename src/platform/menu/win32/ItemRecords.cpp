/*
 * Each owner-drawn item's record is kept in a map keyed by the record's own address, and that
 * address is the item data the system holds. A lookup therefore tells our records apart from any
 * other data. The map owns the records through unique_ptr, so erasing an entry frees the record
 * and the name its MSAAMENUINFO points into. Records go through Release, through ForgetMenu, or
 * through LiveCount's sweep of dead menus.
 */
#include "platform/menu/win32/ItemRecords.h"

#include "platform/menu/MenuWords.h"

#include <oleacc.h>

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace {

struct ItemRecord {
    // First: the system's accessibility looks for it at the address the item data holds.
    MSAAMENUINFO accessible{MSAA_MENU_SIG, 0, nullptr};
    UINT_PTR programData = 0;
    // Kept so that ForgetMenu and LiveCount can find the records of a given or dead menu.
    HMENU menu = nullptr;
    std::wstring name;
};
static_assert(std::is_standard_layout_v<ItemRecord>, "MSAAMENUINFO must start the record");

std::unordered_map<ULONG_PTR, std::unique_ptr<ItemRecord>>& Records() {
    static std::unordered_map<ULONG_PTR, std::unique_ptr<ItemRecord>> records;
    return records;
}

ItemRecord* Find(ULONG_PTR held) {
    const auto found = Records().find(held);
    return found == Records().end() ? nullptr : found->second.get();
}

} // namespace

namespace menu_items {

ULONG_PTR Make(HMENU menu, UINT_PTR programData) {
    auto record = std::make_unique<ItemRecord>();
    record->programData = programData;
    record->menu = menu;
    // The key stays valid because only the unique_ptr moves into the map; the record itself stays
    // put.
    const auto held = reinterpret_cast<ULONG_PTR>(record.get());
    Records().emplace(held, std::move(record));
    return held;
}

UINT_PTR ProgramData(ULONG_PTR held) {
    const ItemRecord* record = Find(held);
    // Zero or foreign data comes back as it was given.
    return record ? record->programData : held;
}

void Name(ULONG_PTR held, std::u16string_view drawn) {
    ItemRecord* record = Find(held);
    if (!record) {
        return;
    }
    const std::u16string words = WithoutMnemonics(drawn);
    // Assigning may reallocate name, so the length and pointer are refreshed after it. For
    // example, "Save && E&xit" gives "Save & Exit", 11 units.
    record->name.assign(words.begin(), words.end());
    record->accessible.cchWText = static_cast<DWORD>(record->name.size());
    record->accessible.pszWText = record->name.data();
}

void Release(ULONG_PTR held) {
    // Erasing an unknown key does nothing.
    Records().erase(held);
}

void ForgetMenu(HMENU menu) {
    std::erase_if(Records(), [menu](const auto& entry) { return entry.second->menu == menu; });
}

std::size_t LiveCount() {
    std::erase_if(Records(), [](const auto& entry) { return !::IsMenu(entry.second->menu); });
    return Records().size();
}

} // namespace menu_items
