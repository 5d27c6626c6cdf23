// A platform menu tracked as a popup: keys walk its items and choose, one popup at a time.
#include "PopupCapture.h"
#include "platform/menu/CMenu.h"
#include "platform/menu/qt/PopupMenuWidget.h"

#include <gtest/gtest.h>

namespace {

TEST(PopupTracking, KeysWalkTheItemsAndChoose) {
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 1, UINT_PTR{0});
    popup.AppendMenu(MF_SEPARATOR, 0, UINT_PTR{0});
    popup.AppendMenu(MF_STRING, 3, UINT_PTR{0});
    popup.AppendMenu(MF_STRING | MF_GRAYED, 4, UINT_PTR{0});

    // Down skips the separator; Up from the first item goes round to the last.
    EXPECT_EQ(TrackAndCapture(popup, {VK_DOWN, VK_DOWN, VK_RETURN}).command, 3u);
    EXPECT_EQ(TrackAndCapture(popup, {VK_HOME, VK_UP, VK_UP, VK_RETURN}).command, 3u);
    // Escape dismisses the popup.
    EXPECT_EQ(TrackAndCapture(popup, {VK_DOWN, VK_ESCAPE}).command, 0u);
    // A grayed item cannot be chosen.
    EXPECT_EQ(TrackAndCapture(popup, {VK_END, VK_RETURN}).command, 0u);
}

TEST(PopupTracking, NothingToTrackIsRefused) {
    CMenu empty;
    ASSERT_TRUE(empty.CreatePopupMenu());
    EXPECT_FALSE(empty.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, nullptr));
    CMenu dead;
    EXPECT_FALSE(dead.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, nullptr));
    // One popup at a time: a second tracking while one runs is refused.
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 1, u"One");
    BOOL nested = TRUE;
    BOOL tracked = FALSE;
    gui_test::WithOpenPopup(
        [&] { tracked = popup.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, nullptr); },
        [&](gui_test::OpenPopup&) { nested = popup.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, nullptr); });
    EXPECT_TRUE(tracked);
    EXPECT_FALSE(nested);
}

} // namespace
