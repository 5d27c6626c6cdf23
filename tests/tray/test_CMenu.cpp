// Platform menus: handles, items by position and by command, popups, destruction.
#include "MenuTestSupport.h"
#include "platform/menu/CMenu.h"

#include <gtest/gtest.h>

namespace {

// The bar holds the popup at position 0 and command 20 at position 1. The popup holds command 10,
// a separator, and an owner-drawn, grayed item 11 that carries the item data 0xBEEF instead of a
// text.
TEST(CMenuItems, AppendModifyAndQueryByPositionAndByCommand) {
    CMenu bar;
    CMenu popup;
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(popup.CreatePopupMenu());
    ASSERT_TRUE(popup.AppendMenu(MF_STRING, 10, u"Ten"));
    ASSERT_TRUE(popup.AppendMenu(MF_SEPARATOR));
    ASSERT_TRUE(popup.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 11, UINT_PTR{0xBEEF}));
    ASSERT_TRUE(bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()), u"File"));
    ASSERT_TRUE(bar.AppendMenu(MF_STRING, 20, u"Twenty"));

    EXPECT_EQ(bar.GetMenuItemCount(), 2);
    EXPECT_EQ(bar.GetMenuItemID(0), 0xFFFFFFFFu); // a popup has no command id
    EXPECT_EQ(bar.GetMenuItemID(1), 20u);
    // Position 2 is past the end of the two-item bar, so it answers the same 0xFFFFFFFF as the
    // popup at position 0.
    EXPECT_EQ(bar.GetMenuItemID(2), 0xFFFFFFFFu);
    // GetSubMenu returns the CMenu object already attached to the popup's handle, not a new
    // wrapper, so the pointers compare equal.
    EXPECT_EQ(bar.GetSubMenu(0), &popup);
    // A separator answers command id 0, unlike a popup.
    EXPECT_EQ(popup.GetMenuItemID(1), 0u);
    EXPECT_EQ(MenuState(popup, 1, MF_BYPOSITION), MF_SEPARATOR);
    // By command, the popups are searched too.
    EXPECT_EQ(MenuState(bar, 11, MF_BYCOMMAND), MF_OWNERDRAW | MF_GRAYED);
    EXPECT_EQ(MenuItemData(bar, 11, MF_BYCOMMAND), UINT_PTR{0xBEEF});
    // An id that neither the bar nor any of its popups holds gives 0xFFFFFFFF as the state.
    EXPECT_EQ(MenuState(bar, 99, MF_BYCOMMAND), 0xFFFFFFFFu);

    // Item 10 lives in the popup, but the search by command from the bar reaches it and turns it
    // into owner-drawn item 12 with data 7.
    ASSERT_TRUE(bar.ModifyMenu(10, MF_BYCOMMAND | MF_OWNERDRAW, 12, UINT_PTR{7}));
    EXPECT_EQ(popup.GetMenuItemID(0), 12u);
    EXPECT_EQ(MenuItemData(popup, 0, MF_BYPOSITION), UINT_PTR{7});
    ASSERT_TRUE(bar.ModifyMenu(1, MF_BYPOSITION, 21, u"Twenty-one"));
    EXPECT_EQ(bar.GetMenuItemID(1), 21u);
    // MF_BYPOSITION only says how to find the item and is not stored, so the state reads plain
    // MF_STRING.
    EXPECT_EQ(MenuState(bar, 1, MF_BYPOSITION), MF_STRING);
    // Position 5 does not exist, so the call fails and nothing changes.
    EXPECT_FALSE(bar.ModifyMenu(5, MF_BYPOSITION, 1, u"nowhere"));
}

// Three menus are nested bar → popup → inner, and destroying only the bar must free all three.
TEST(CMenuItems, DestroyingAMenuDestroysItsPopupsAndLeavesDeadHandles) {
    // Other menus may already be alive, so the test compares counts against this baseline.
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
    // The raw handle is kept so it can still be checked after the objects have let go of it.
    const HMENU innerHandle = inner.GetSafeHmenu();
    EXPECT_EQ(LiveMenuCount(), before + 3);
    ASSERT_TRUE(bar.DestroyMenu());
    EXPECT_EQ(LiveMenuCount(), before);
    EXPECT_FALSE(IsMenu(innerHandle));
    EXPECT_EQ(inner.GetSafeHmenu(), nullptr); // the object lets go of its dead handle
    EXPECT_EQ(CMenu::FromHandle(innerHandle), nullptr);
    EXPECT_EQ(inner.GetMenuItemCount(), -1);
    EXPECT_FALSE(inner.AppendMenu(MF_STRING, 2, u"y"));
    // Appending a dead popup fails instead of pointing at nothing.
    CMenu other;
    ASSERT_TRUE(other.CreatePopupMenu());
    EXPECT_FALSE(other.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(innerHandle), u"Gone"));
}

TEST(CMenuItems, AHandleHasOneObjectAtATime) {
    CMenu first;
    ASSERT_TRUE(first.CreatePopupMenu());
    CMenu second;
    EXPECT_FALSE(second.Attach(first.GetSafeHmenu()));
    const HMENU handle = first.Detach();
    // Detach unregisters the handle, so no object answers for it until the second Attach succeeds.
    EXPECT_EQ(CMenu::FromHandle(handle), nullptr);
    ASSERT_TRUE(second.Attach(handle));
    EXPECT_EQ(CMenu::FromHandle(handle), &second);
    EXPECT_FALSE(second.CreateMenu()); // already holds one
}

} // namespace
