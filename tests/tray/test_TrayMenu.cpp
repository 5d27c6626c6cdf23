// The tray popup from the right click to the command, and the commands themselves.
#include "MenuTestSupport.h"
#include "PopupCapture.h"
#include "TrayTestWindow.h"
#include "ui/tray/MenuHandleList.h"

#include <gtest/gtest.h>

namespace {

struct SeenPopup {
    std::string tree;
    UINT defaultCommandId = 0;
    std::vector<RECT> itemRects;
};

class TrayMenu : public ::testing::Test {
protected:
    void SetUp() override { m_liveMenusBefore = LiveMenuCount(); }
    void TearDown() override { gui_test::TakeQuitRequest(); }

    // A right-button release on the icon, with step run inside the open popup.
    SeenPopup RightClick(const std::function<void(gui_test::OpenPopup&)>& step) {
        SeenPopup seen;
        gui_test::WithOpenPopup(
            [this] {
                EXPECT_EQ(SendMessage(m_window.GetSafeHwnd(), UM_TRAY_NOTIFY, res::kMenuTray, WM_RBUTTONUP),
                          1);
            },
            [&seen, &step](gui_test::OpenPopup& popup) {
                const auto* menu = dynamic_cast<const GxMenu*>(CMenu::FromHandle(popup.Menu()));
                ASSERT_NE(menu, nullptr);
                seen.tree = DescribeMenu(*menu);
                seen.defaultCommandId = menu->DefaultCommandId();
                seen.itemRects = popup.ItemRects();
                step(popup);
            });
        return seen;
    }

    std::size_t m_liveMenusBefore = 0;
    TrayTestWindow m_window;
};

TEST_F(TrayMenu, RightClickShowsOpenAndExitWithOpenAsTheDefault) {
    const SeenPopup seen = RightClick([](gui_test::OpenPopup& popup) { popup.PressKey(VK_ESCAPE); });
    EXPECT_EQ(seen.tree, "Open=32771*,Exit=32772*");
    EXPECT_EQ(seen.defaultCommandId, 32771u);
    EXPECT_EQ(m_window.trayTexts.openText, u"Open");
    EXPECT_EQ(m_window.trayTexts.exitText, u"Exit");
    EXPECT_EQ(GxMenu::FlatStyleDistinctFace, 1);
    EXPECT_EQ(GxMenu::FlatStyleSameFace, 1);
}

TEST_F(TrayMenu, DismissingChoosesNothingAndLeavesNoMenuBehind) {
    RightClick([](gui_test::OpenPopup& popup) { popup.PressKey(VK_ESCAPE); });
    ProcessPostedMessages();
    EXPECT_EQ(m_window.received.size(), 1u); // the callback itself, no command
    EXPECT_EQ(m_window.trayMenu.GetSafeHmenu(), nullptr);
    EXPECT_EQ(LiveMenuCount(), m_liveMenusBefore);
    EXPECT_EQ(MenuHandleList::Instance().Count(), 0u);
    EXPECT_EQ(m_window.centerAndShowCalls, 0);
}

TEST_F(TrayMenu, ChoosingOpenShowsTheWindowAfterThePopupHasClosed) {
    RightClick([](gui_test::OpenPopup& popup) {
        popup.PressKey(VK_DOWN);
        popup.PressKey(VK_RETURN);
    });
    // The command is queued; the menu is already gone when it arrives.
    EXPECT_EQ(m_window.centerAndShowCalls, 0);
    EXPECT_EQ(LiveMenuCount(), m_liveMenusBefore);
    ProcessPostedMessages();
    ASSERT_EQ(m_window.received.size(), 2u);
    EXPECT_EQ(m_window.received[1].message, WM_COMMAND);
    EXPECT_EQ(LOWORD(m_window.received[1].wParam), 32771u);
    EXPECT_EQ(m_window.centerAndShowCalls, 1);
    EXPECT_TRUE(m_window.IsWindowVisible());
}

TEST_F(TrayMenu, ExitReleasesTheAdaptersAndAsksToQuitWithZero) {
    RightClick([](gui_test::OpenPopup& popup) {
        popup.PressKey(VK_UP); // round the end to the last item
        popup.PressKey(VK_RETURN);
    });
    ProcessPostedMessages();
    ASSERT_EQ(m_window.received.size(), 2u);
    EXPECT_EQ(LOWORD(m_window.received[1].wParam), 32772u);
    EXPECT_EQ(m_window.releaseAdapterTableCalls, 1);
    EXPECT_EQ(gui_test::TakeQuitRequest(), std::optional<int>(0));
}

TEST_F(TrayMenu, ThePointerChoosesWithEitherButton) {
    RightClick([](gui_test::OpenPopup& popup) {
        const CRect exit = popup.ItemRects().at(1);
        const POINT at{exit.left + 20, exit.top + exit.Height() / 2};
        popup.MovePointerTo(at);
        EXPECT_EQ(popup.HotItem(), 1);
        popup.ReleaseRightButtonAt(at);
    });
    ProcessPostedMessages();
    ASSERT_EQ(m_window.received.size(), 2u);
    EXPECT_EQ(LOWORD(m_window.received[1].wParam), 32772u);
}

TEST_F(TrayMenu, APressOutsideDismisses) {
    RightClick([](gui_test::OpenPopup& popup) { popup.PressLeftButtonAt(POINT{-50, -50}); });
    ProcessPostedMessages();
    EXPECT_EQ(m_window.received.size(), 1u);
}

TEST_F(TrayMenu, LeftReleaseShowsTheWindowAndOtherMouseMessagesDoNothing) {
    for (const UINT other : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK}) {
        EXPECT_EQ(SendMessage(m_window.GetSafeHwnd(), UM_TRAY_NOTIFY, res::kMenuTray, other), 1);
    }
    EXPECT_EQ(m_window.centerAndShowCalls, 0);
    EXPECT_FALSE(m_window.IsWindowVisible());
    EXPECT_EQ(SendMessage(m_window.GetSafeHwnd(), UM_TRAY_NOTIFY, res::kMenuTray, WM_LBUTTONUP), 1);
    EXPECT_EQ(m_window.centerAndShowCalls, 1);
    EXPECT_TRUE(m_window.IsWindowVisible());
}

// The first item's text, drawn with and without it being the default: how many pixels it darkens
// on the item's background and how much (the sum of their darkness). A rasteriser may smooth one weight and
// not the other (Wine draws Liberation Sans at 12 pixels unsmoothed and its bold smoothed, as their tables
// ask), so bold shows as more pixels darkened, and darker in all.
struct TextInk {
    int pixels = 0;
    int darkness = 0;
};

TextInk InkOfOpen(UINT defaultCommandId) {
    GxMenu menu;
    EXPECT_TRUE(menu.LoadMenuResource(159));
    menu.SetItemTextByCommand(std::u16string_view(u"Open"), 32771);
    auto* popup = dynamic_cast<GxMenu*>(menu.GetSubMenu(0));
    popup->SetDefaultCommandId(defaultCommandId);
    const PopupCapture capture = TrackAndCapture(*popup, {});
    const RECT r = capture.itemRects.at(0);
    const gui_test::Picture& shot = capture.shots.at(0);
    const int paper = gui_test::Gray(PixelAt(shot, r.right - 3, r.top + 3));
    TextInk ink;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left + 25; x < r.right; ++x) {
            const int darkness = std::max(0, paper - gui_test::Gray(PixelAt(shot, x, y)));
            ink.pixels += darkness > 5 ? 1 : 0;
            ink.darkness += darkness;
        }
    }
    return ink;
}

TEST_F(TrayMenu, TheDefaultItemIsDrawnBold) {
    const TextInk bold = InkOfOpen(32771);
    const TextInk regular = InkOfOpen(0);
    EXPECT_GT(bold.pixels, regular.pixels * 11 / 10);
    EXPECT_GT(bold.darkness, regular.darkness);
}

} // namespace
