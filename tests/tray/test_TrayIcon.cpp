// The notification-area icon: its record, its tip, its clicks as callback messages, and the menu
// it hands a tray host that shows menus itself.
#include "PopupCapture.h"
#include "TrayTestWindow.h"
#include "platform/gui/qt/MessageDispatcher.h"
#include "platform/menu/qt/PopupMenuWidget.h"
#include "platform/shell/CTrayIcon.h"
#include "platform/shell/Resources.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class TrayIcon : public ::testing::Test {
protected:
    void TearDown() override {
        if (FindTrayIconForTesting(m_window.GetSafeHwnd(), res::kMenuTray)) {
            m_window.trayMenu.RemoveTrayIcon(&m_window);
        }
    }
    TrayTestWindow m_window;
};

TEST_F(TrayIcon, AddFillsTheRecordAndShowsTheTitleAsTip) {
    const std::u16string title = LoadStringResource(res::kStrTitle);
    ASSERT_EQ(title, u"Quellmark");
    m_window.trayMenu.AddTrayIcon(&m_window, UM_TRAY_NOTIFY, title, nullptr);
    const NOTIFYICONDATAW& record = m_window.trayMenu.TrayIconRecord();
    EXPECT_EQ(record.cbSize, 956u);
    EXPECT_EQ(record.hWnd, m_window.GetSafeHwnd());
    EXPECT_EQ(record.uID, 159u);
    EXPECT_EQ(record.uFlags, 7u);
    EXPECT_EQ(record.uCallbackMessage, 0x1425u);
    EXPECT_EQ(std::u16string(record.szTip), u"Quellmark");
    const CTrayIcon* icon = FindTrayIconForTesting(m_window.GetSafeHwnd(), 159);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->ToolTipForTesting(), u"Quellmark");
}

TEST_F(TrayIcon, ALongTitleIsCutToTheFieldWithoutSplittingAPair) {
    std::u16string title(126, u'x');
    title += u"\U0001F600"; // a surrogate pair across units 127 and 128
    title += u"tail";
    m_window.trayMenu.AddTrayIcon(&m_window, UM_TRAY_NOTIFY, title, nullptr);
    const std::u16string tip(m_window.trayMenu.TrayIconRecord().szTip);
    EXPECT_EQ(tip, std::u16string(126, u'x'));
    std::u16string plain(300, u'y');
    m_window.trayMenu.RemoveTrayIcon(&m_window);
    m_window.trayMenu.AddTrayIcon(&m_window, UM_TRAY_NOTIFY, plain, nullptr);
    EXPECT_EQ(std::u16string(m_window.trayMenu.TrayIconRecord().szTip), std::u16string(127, u'y'));
}

TEST_F(TrayIcon, ClicksArriveAsTheCallbackWithTheButtonRelease) {
    m_window.handleTray = false;
    m_window.trayMenu.AddTrayIcon(&m_window, UM_TRAY_NOTIFY, u"Quellmark", nullptr);
    CTrayIcon* icon = FindTrayIconForTesting(m_window.GetSafeHwnd(), 159);
    ASSERT_NE(icon, nullptr);
    // Here (as on X11) the popup is the program's own: the host is handed no menu to show.
    EXPECT_EQ(icon->HostMenuForTesting(), nullptr);
    icon->ActivateForTesting(QSystemTrayIcon::Trigger);
    icon->ActivateForTesting(QSystemTrayIcon::Context);
    icon->ActivateForTesting(QSystemTrayIcon::DoubleClick);
    // Posted: nothing arrives until the queue runs.
    EXPECT_TRUE(m_window.received.empty());
    ProcessPostedMessages();
    const UINT expected[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    ASSERT_EQ(m_window.received.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(m_window.received[i].message, 0x1425u);
        EXPECT_EQ(m_window.received[i].wParam, 159u);
        EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(m_window.received[i].lParam)), expected[i]) << i;
    }
}

TEST_F(TrayIcon, RemoveDeletesTheIconOnce) {
    m_window.trayMenu.AddTrayIcon(&m_window, UM_TRAY_NOTIFY, u"Quellmark", nullptr);
    m_window.trayMenu.RemoveTrayIcon(&m_window);
    EXPECT_TRUE(m_window.trayMenu.TrayRequestResult());
    EXPECT_EQ(FindTrayIconForTesting(m_window.GetSafeHwnd(), 159), nullptr);
    m_window.trayMenu.RemoveTrayIcon(&m_window);
    EXPECT_FALSE(m_window.trayMenu.TrayRequestResult());
}

TEST_F(TrayIcon, WithoutANotificationAreaTheWindowMinimisesInsteadOfHiding) {
    // Qt's offscreen platform has no tray: the add is refused, and hiding would strand the window.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    m_window.trayMenu.AddTrayIcon(&m_window, UM_TRAY_NOTIFY, u"Quellmark", nullptr);
    EXPECT_FALSE(m_window.trayMenu.TrayRequestResult());
    EXPECT_FALSE(CanHideToTray(m_window.trayMenu));
}

// Where the tray host shows the menu itself (a status-notifier host, on X11 as on Wayland), the
// items it gets are those of the program's own popup, built by the program's right-click handling.
class HostMenu : public TrayIcon {
protected:
    void SetUp() override {
        CTrayIcon::SetHostMenuForTesting(true);
        m_liveMenusBefore = LiveMenuCount();
        m_window.trayMenu.AddTrayIcon(&m_window, UM_TRAY_NOTIFY, u"Quellmark", nullptr);
        m_icon = FindTrayIconForTesting(m_window.GetSafeHwnd(), 159);
        ASSERT_NE(m_icon, nullptr);
        m_menu = m_icon->HostMenuForTesting();
        ASSERT_NE(m_menu, nullptr);
    }
    void TearDown() override {
        CTrayIcon::SetHostMenuForTesting(false);
        TrayIcon::TearDown();
    }

    int RightClicks() const {
        return static_cast<int>(
            std::count_if(m_window.received.begin(), m_window.received.end(), [](const auto& m) {
                return m.message == UM_TRAY_NOTIFY && m.lParam == WM_RBUTTONUP;
            }));
    }
    std::vector<UINT> Commands() const {
        std::vector<UINT> commands;
        for (const ReceivedMessage& m : m_window.received) {
            if (m.message == WM_COMMAND) {
                commands.push_back(LOWORD(m.wParam));
            }
        }
        return commands;
    }

    std::size_t m_liveMenusBefore = 0;
    CTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
};

TEST_F(HostMenu, TheHostGetsOpenAndExitAheadAndAgainWhenAboutToShowThem) {
    // Filled ahead, once the queue runs, for hosts that read the items before showing them.
    EXPECT_TRUE(m_menu->actions().isEmpty());
    ProcessPostedMessages();
    EXPECT_EQ(RightClicks(), 1);
    QList<QAction*> actions = m_menu->actions();
    ASSERT_EQ(actions.size(), 2);
    struct Expected {
        const char* text;
        UINT command;
        bool bold;
    };
    const Expected expected[] = {{"Open", 32771, true}, {"Exit", 32772, false}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(actions[i]->text().toStdString(), expected[i].text) << i;
        EXPECT_EQ(actions[i]->data().toUInt(), expected[i].command) << i;
        EXPECT_EQ(actions[i]->font().bold(), expected[i].bold) << i;
        EXPECT_TRUE(actions[i]->isEnabled()) << i;
        EXPECT_FALSE(actions[i]->isCheckable()) << i;
    }
    // No popup of ours was shown, and the program's menu was released as after a dismissed one.
    EXPECT_EQ(PopupMenuWidget::Current(), nullptr);
    EXPECT_EQ(LiveMenuCount(), m_liveMenusBefore);
    EXPECT_TRUE(Commands().empty());

    // The host says it is about to show the menu: the program builds it again, at once (the host
    // waits), and the host's items stay the same objects, so what it has already read stays good.
    emit m_menu->aboutToShow();
    EXPECT_EQ(RightClicks(), 2);
    EXPECT_EQ(m_menu->actions(), actions);
    EXPECT_EQ(LiveMenuCount(), m_liveMenusBefore);
}

// The program brings its window forward for the popup it means to open; the host's menu opens
// instead, and taking the focus from it would close it.
TEST_F(HostMenu, FillingTheHostsMenuLeavesTheFocusWhereItIs) {
    m_window.ShowWindow(SW_SHOW);
    QWidget other;
    other.show();
    other.activateWindow();
    ProcessPostedMessages();
    EXPECT_EQ(QApplication::activeWindow(), &other);
    emit m_menu->aboutToShow();
    ProcessPostedMessages();
    EXPECT_EQ(RightClicks(), 2);
    EXPECT_EQ(m_menu->actions().size(), 2);
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

TEST_F(HostMenu, ChoosingAHostItemPostsItsCommandAndALeftClickStillShowsTheWindow) {
    ProcessPostedMessages();
    const QList<QAction*> actions = m_menu->actions();
    ASSERT_EQ(actions.size(), 2);
    actions[0]->trigger();
    EXPECT_TRUE(Commands().empty()) << "posted, as from a popup that has closed";
    ProcessPostedMessages();
    EXPECT_EQ(Commands(), std::vector<UINT>{32771});
    EXPECT_EQ(m_window.centerAndShowCalls, 1);

    m_icon->ActivateForTesting(QSystemTrayIcon::Trigger);
    ProcessPostedMessages();
    EXPECT_EQ(m_window.centerAndShowCalls, 2);
    EXPECT_EQ(m_window.received.back().lParam, WM_LBUTTONUP);

    actions[1]->trigger();
    ProcessPostedMessages();
    EXPECT_EQ(Commands(), (std::vector<UINT>{32771, 32772}));
    EXPECT_EQ(m_window.releaseAdapterTableCalls, 1);
    if (auto* dispatcher = MessageDispatcher::Instance()) {
        dispatcher->ClearQuit();
    }
}

// A host that shows no menus asks for the context menu instead: the program's own popup opens.
// Should the host then also announce its menu, the open popup's menu is left alone.
TEST_F(HostMenu, AContextRequestOpensTheProgramsPopupWhichTheHostMenuLeavesAlone) {
    ProcessPostedMessages();
    const QList<QAction*> actions = m_menu->actions();
    bool popupShown = false;
    bool menuIntact = false;
    gui_test::WithOpenPopup(
        [&] {
            m_icon->ActivateForTesting(QSystemTrayIcon::Context);
            ProcessPostedMessages();
        },
        [&](gui_test::OpenPopup& popup) {
            popupShown = popup.IsOpen();
            const int clicksBefore = RightClicks();
            emit m_menu->aboutToShow();
            menuIntact = IsMenu(popup.Menu()) && RightClicks() == clicksBefore;
        });
    ProcessPostedMessages();
    EXPECT_TRUE(popupShown);
    EXPECT_TRUE(menuIntact);
    EXPECT_EQ(m_menu->actions(), actions);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(LiveMenuCount(), m_liveMenusBefore);
}

} // namespace
