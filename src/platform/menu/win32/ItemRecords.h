#pragma once

// The item data the system holds for an owner-drawn item made through CMenu. Screen readers read a
// menu through the system's accessibility, which knows no words of an owner-drawn item unless its
// item data begins with an MSAAMENUINFO naming it. So the system holds a record of ours that
// begins with one and keeps the program's own item data, which the layer hands back wherever the
// program sees item data. A record lives as long as its item: it goes when the item is modified or
// its menu destroyed. Internal to the menu library. User-interface thread only.

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <string_view>

namespace menu_items {

// A new record for an owner-drawn item of menu carrying programData; what the system is to hold.
ULONG_PTR Make(HMENU menu, UINT_PTR programData);
// The program's item data for what the system holds: held itself when it is no record of ours.
UINT_PTR ProgramData(ULONG_PTR held);
// Names the item whose record is held: the words its owner draws for it, '&' marking mnemonics
// ("&&" a plain '&'); the name is the words as read, without the marks. Nothing for other data.
void Name(ULONG_PTR held, std::u16string_view drawn);
// The item holding the record is gone or holds other data now.
void Release(ULONG_PTR held);
// The menu dies (or died): its items' records go.
void ForgetMenu(HMENU menu);
// Records of menus destroyed behind the layer's back go; the number of records left.
std::size_t LiveCount();

} // namespace menu_items
