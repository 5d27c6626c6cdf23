// Menus over Win32 handles: items by position and by command, popups, destruction, and which
// object a handle belongs to.
#include "platform/menu/CMenu.h"
#include "platform/menu/win32/ItemRecords.h"

#include <gtest/gtest.h>

namespace {

// Reads the system's state bits for an item, where flags picks whether item is a command id or a
// position.
UINT State(const CMenu& menu, UINT item, UINT flags) {
    return ::GetMenuState(menu.GetSafeHmenu(), item, flags);
}

// The program's data of an owner-drawn item (the system holds the layer's record, which keeps it).
ULONG_PTR ItemData(const CMenu& menu, UINT item, bool byPosition) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    // The system holds a pointer to the layer's record rather than the program's value, so the
    // record is mapped back through menu_items::ProgramData. A failed query yields 0.
    return ::GetMenuItemInfoW(menu.GetSafeHmenu(), item, byPosition, &info) ? menu_items::ProgramData(info.dwItemData)
                                                                             : 0;
}

TEST(Win32MenuItems, AppendModifyAndQueryByPositionAndByCommand) {
    CMenu bar;
    CMenu popup;
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(popup.CreatePopupMenu());
    ASSERT_TRUE(popup.AppendMenu(MF_STRING, 10, u"Ten"));
    ASSERT_TRUE(popup.AppendMenu(MF_SEPARATOR, 77)); // a separator keeps no command id
    // For an owner-drawn item, the last argument is item data rather than text. ItemData reads
    // 0xBEEF back at position 2, after "Ten" and the separator.
    ASSERT_TRUE(popup.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 11, UINT_PTR{0xBEEF}));
    // With MF_POPUP, the popup's handle goes where a command id would, so position 0 of bar
    // reports no id.
    ASSERT_TRUE(bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()), u"File"));
    ASSERT_TRUE(bar.AppendMenu(MF_STRING, 20, u"Twenty"));

    EXPECT_EQ(bar.GetMenuItemCount(), 2);
    EXPECT_EQ(bar.GetMenuItemID(0), 0xFFFFFFFFu); // a popup has no command id
    EXPECT_EQ(bar.GetMenuItemID(1), 20u);
    // Position 2 is past bar's two items and -1 is out of range, so both read as no item.
    EXPECT_EQ(bar.GetMenuItemID(2), 0xFFFFFFFFu);
    EXPECT_EQ(bar.GetMenuItemID(-1), 0xFFFFFFFFu);
    EXPECT_EQ(bar.GetSubMenu(0), &popup);
    EXPECT_EQ(bar.GetSubMenuHandle(1), nullptr);
    EXPECT_EQ(popup.GetMenuItemID(1), 0u);
    wchar_t text[16] = {};
    ::GetMenuStringW(bar.GetSafeHmenu(), 20, text, 16, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"Twenty");
    // By command, the popups are searched too.
    EXPECT_EQ(State(bar, 11, MF_BYCOMMAND) & (MF_OWNERDRAW | MF_GRAYED), UINT{MF_OWNERDRAW | MF_GRAYED});
    EXPECT_EQ(ItemData(popup, 2, true), ULONG_PTR{0xBEEF});

    // Command 10 lives in popup, not in bar, so this modify reaches through the popup. "Ten"
    // becomes owner-drawn command 12 with data 7, and the result is checked on popup at position
    // 0.
    ASSERT_TRUE(bar.ModifyMenu(10, MF_BYCOMMAND | MF_OWNERDRAW, 12, UINT_PTR{7}));
    EXPECT_EQ(popup.GetMenuItemID(0), 12u);
    EXPECT_EQ(ItemData(popup, 0, true), ULONG_PTR{7});
    ASSERT_TRUE(bar.ModifyMenu(1, MF_BYPOSITION, 21, u"Twenty-one"));
    EXPECT_EQ(bar.GetMenuItemID(1), 21u);
    // Position 5 is beyond bar's two items, so the modify fails.
    EXPECT_FALSE(bar.ModifyMenu(5, MF_BYPOSITION, 1, u"nowhere"));
}

// Checks that the checked bitmap set by command 5 is also seen at position 0. It must survive a
// modify that keeps command 5 and only changes the data from 1 to 2.
TEST(Win32MenuItems, CheckedBitmapsStayWithTheirPlaceAcrossAModify) {
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    ASSERT_TRUE(popup.AppendMenu(MF_OWNERDRAW, 5, UINT_PTR{1}));
    const HBITMAP mark = ::CreateBitmap(13, 13, 1, 1, nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(popup.GetMenuItemCheckedBitmap(5, MF_BYCOMMAND), nullptr);
    ASSERT_TRUE(popup.SetMenuItemBitmaps(5, MF_BYCOMMAND, nullptr, mark));
    EXPECT_EQ(popup.GetMenuItemCheckedBitmap(5, MF_BYCOMMAND), mark);
    EXPECT_EQ(popup.GetMenuItemCheckedBitmap(0, MF_BYPOSITION), mark);
    ASSERT_TRUE(popup.ModifyMenu(0, MF_BYPOSITION, 5, UINT_PTR{2}));
    EXPECT_EQ(popup.GetMenuItemCheckedBitmap(5, MF_BYCOMMAND), mark);
    EXPECT_EQ(popup.GetMenuItemCheckedBitmap(9, MF_BYCOMMAND), nullptr); // no such item
    // The menu is destroyed before the bitmap is deleted, so the bitmap is freed only after the
    // last menu using it is gone.
    popup.DestroyMenu();
    ::DeleteObject(mark);
}

TEST(Win32MenuItems, DestroyingAMenuDestroysItsPopupsAndLeavesDeadHandles) {
    // Counting from this baseline means only the three menus made here are checked.
    const std::size_t before = LiveMenuCount();
    CMenu bar;
    CMenu popup;
    CMenu inner;
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(popup.CreatePopupMenu());
    ASSERT_TRUE(inner.CreatePopupMenu());
    inner.AppendMenu(MF_STRING, 1, u"x");
    popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(inner.GetSafeHmenu()), u"Inner");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()), u"Popup");
    const HMENU innerHandle = inner.GetSafeHmenu();
    EXPECT_EQ(LiveMenuCount(), before + 3);
    // Destroying bar takes popup and its inner popup with it. The count returns to the baseline,
    // and every CMenu drops its dead handle.
    ASSERT_TRUE(bar.DestroyMenu());
    EXPECT_EQ(LiveMenuCount(), before);
    EXPECT_FALSE(::IsMenu(innerHandle));
    EXPECT_EQ(inner.GetSafeHmenu(), nullptr); // the object lets go of its dead handle
    EXPECT_EQ(popup.GetSafeHmenu(), nullptr);
    EXPECT_EQ(CMenu::FromHandle(innerHandle), nullptr);
    // An object without a handle reports -1 items.
    EXPECT_EQ(inner.GetMenuItemCount(), -1);
    EXPECT_FALSE(inner.AppendMenu(MF_STRING, 2, u"y"));
    // bar no longer holds a menu, so a second destroy fails.
    EXPECT_FALSE(bar.DestroyMenu());
    // Appending a dead popup fails instead of pointing at nothing.
    CMenu other;
    ASSERT_TRUE(other.CreatePopupMenu());
    // innerHandle died with bar.
    EXPECT_FALSE(other.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(innerHandle), u"Gone"));
}

TEST(Win32MenuItems, AHandleHasOneObjectAtATime) {
    const std::size_t before = LiveMenuCount();
    {
        CMenu first;
        ASSERT_TRUE(first.CreatePopupMenu());
        CMenu second;
        // first still holds this handle, and a handle may have only one object.
        EXPECT_FALSE(second.Attach(first.GetSafeHmenu()));
        // Detach releases the handle without destroying the menu, and FromHandle no longer finds
        // an object for it.
        const HMENU handle = first.Detach();
        EXPECT_EQ(CMenu::FromHandle(handle), nullptr);
        EXPECT_EQ(LiveMenuCount(), before + 1); // detached is not destroyed
        ASSERT_TRUE(second.Attach(handle));
        EXPECT_EQ(CMenu::FromHandle(handle), &second);
        EXPECT_FALSE(second.CreateMenu()); // already holds one
        // A null handle cannot be attached.
        EXPECT_FALSE(first.Attach(nullptr));
    }
    // The destructor destroys the menu still attached.
    EXPECT_EQ(LiveMenuCount(), before);
}

} // namespace
