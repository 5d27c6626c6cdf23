// The main window used by keyboard and wheel: where the focus starts, the order Tab follows across
// the buttons and the rows (scrolling a row into view), the list keys between devices and as the
// scroll bar's steps elsewhere, Space and Enter, the wheel's steps, and the focus mark that only
// keyboard use shows.
#include "GuiTestSupport.h"
#include "MainFrameFixture.h"
#include "platform/gui/FocusMark.h"
#include "platform/gui/WheelSteps.h"
#include "skin/SkinTable.h"
#include "ui/main_window/FocusOrder.h"

#include <string>
#include <vector>

namespace {

using gui_test::kShift;
using gui_test::PressKey;

// The wheel over the middle of a window.
void TurnWheel(CWnd& window, int delta) {
    RECT client;
    window.GetClientRect(&client);
    gui_test::TurnWheel(window, POINT{client.right / 2, client.bottom / 2}, delta);
}

} // namespace

TEST(FocusOrder, TabAndShiftTabGoAroundInScreenOrder) {
    struct Case {
        const char* name;
        int current, rows;
        bool rescanEnabled, backwards;
        int expected;
    };
    const Case cases[] = {
        {"nothing yet: the first stop", -1, 3, true, false, kStopMinimise},
        {"nothing yet, backwards: rescan", -1, 3, true, true, RescanStop(3)},
        {"minimise to close", kStopMinimise, 3, true, false, kStopClose},
        {"close to the first row", kStopClose, 3, true, false, RowStop(0)},
        {"row to row", RowStop(0), 3, true, false, RowStop(1)},
        {"last row to rescan", RowStop(2), 3, true, false, RescanStop(3)},
        {"rescan around to minimise", RescanStop(3), 3, true, false, kStopMinimise},
        {"a disabled rescan is skipped", RowStop(2), 3, false, false, kStopMinimise},
        {"backwards past a disabled rescan", kStopMinimise, 3, false, true, RowStop(2)},
        {"no rows: close to rescan", kStopClose, 0, true, false, RescanStop(0)},
        {"backwards from the first row", RowStop(0), 3, true, true, kStopClose},
        {"a stop beyond the rows counts as none", RowStop(7), 3, true, false, kStopMinimise},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextFocusStop(c.current, c.rows, c.rescanEnabled, c.backwards), c.expected) << c.name;

    // Reaching a row out of view moves the list as little as it can.
    EXPECT_EQ(FirstVisibleShowing(4, 0), 0);
    EXPECT_EQ(FirstVisibleShowing(10, 0), 1);
    EXPECT_EQ(FirstVisibleShowing(14, 2), 5);
    EXPECT_EQ(FirstVisibleShowing(3, 5), 3);
}

TEST(WheelSteps, NotchesAndFractionsMakeWholeSteps) {
    struct Case {
        const char* name;
        std::vector<int> deltas;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {"one notch up", {120}, {1}},
        {"one notch down", {-120}, {-1}},
        {"a fast turn", {360}, {3}},
        {"fractions add up", {40, 40, 40, 40}, {0, 0, 1, 0}},
        {"the rest carries over", {100, 100, 100}, {0, 1, 1}},
        {"turning back drops the rest", {100, -100, -20}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        WheelSteps wheel;
        std::vector<int> steps;
        for (int delta : c.deltas)
            steps.push_back(wheel.Add(delta));
        EXPECT_EQ(steps, c.steps) << c.name;
    }
}

TEST_F(MainFrameTest, TheFocusStartsOnTheFirstConnectButtonElseOnRescan) {
    CMainFrame& frame = OpenWindow(3);
    EXPECT_EQ(CWnd::GetFocus(), &frame.Row(0).ConnectButton());
    frame.DestroyWindow();
    m_frame.reset();

    CMainFrame& empty = OpenWindow(0);
    EXPECT_EQ(CWnd::GetFocus(), &empty.RescanButton());
}

TEST_F(MainFrameTest, TabGoesThroughButtonsAndRowsAndScrollsARowIntoView) {
    CMainFrame& frame = OpenWindow(15);
    std::vector<CWnd*> expected{&frame.RescanButton(), &frame.MinimiseButton(), &frame.CloseButton()};
    for (int i = 0; i < 15; ++i)
        expected.push_back(&frame.Row(i).ConnectButton());
    expected.push_back(&frame.RescanButton());

    // From the first row: Tab goes on to the second row; start the walk from rescan instead.
    frame.RescanButton().SetFocus();
    for (std::size_t k = 1; k < expected.size(); ++k) {
        PressKey(frame, VK_TAB);
        ASSERT_EQ(CWnd::GetFocus(), expected[k]) << "stop " << k;
        if (k >= 3 && k < 18) {
            const int row = static_cast<int>(k) - 3;
            EXPECT_TRUE(frame.Row(row).IsWindowVisible()) << "row " << row << " not scrolled into view";
            EXPECT_EQ(frame.ScrollBar().GetScrollPos(), frame.FirstVisibleIndex());
        }
    }
    EXPECT_EQ(frame.FirstVisibleIndex(), 5); // the last row brought the list to its end

    // Shift+Tab walks back: from rescan to the last row, from minimise around to rescan.
    PressKey(frame, VK_TAB, kShift);
    EXPECT_EQ(CWnd::GetFocus(), &frame.Row(14).ConnectButton());
    // The first row is out of view now: reaching it from close scrolls back to the top.
    frame.MinimiseButton().SetFocus();
    PressKey(frame, VK_TAB);
    PressKey(frame, VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), &frame.Row(0).ConnectButton());
    EXPECT_EQ(frame.FirstVisibleIndex(), 0);
    EXPECT_TRUE(frame.Row(0).IsWindowVisible());
}

TEST_F(MainFrameTest, ListKeysAreTheScrollBarsSteps) {
    struct Case {
        const char* name;
        UINT key;
        int firstBefore, firstAfter;
    };
    // 15 devices: the thumb has positions 0 to 6; page steps move two rows.
    const Case cases[] = {
        {"down: a line", VK_DOWN, 0, 1},        {"up: a line", VK_UP, 3, 2},
        {"up at the top", VK_UP, 0, 0},         {"page down: two rows", VK_NEXT, 0, 2},
        {"page up: two rows", VK_PRIOR, 4, 2}, {"end: the thumb's bottom", VK_END, 0, 6},
        {"home: the top", VK_HOME, 5, 0},
    };
    CMainFrame& frame = OpenWindow(15);
    for (const Case& c : cases) {
        Scroll(SB_THUMBTRACK, c.firstBefore);
        frame.RescanButton().SetFocus();
        PressKey(frame, c.key);
        EXPECT_EQ(frame.FirstVisibleIndex(), c.firstAfter) << c.name;
        EXPECT_EQ(CWnd::GetFocus(), &frame.RescanButton()) << c.name << ": the focus moved";
    }

    // Fewer than ten devices: the scroll bar is disabled and so are the keys outside the list.
    frame.DestroyWindow();
    m_frame.reset();
    CMainFrame& few = OpenWindow(5);
    few.RescanButton().SetFocus();
    PressKey(few, VK_DOWN);
    PressKey(few, VK_END);
    EXPECT_EQ(few.FirstVisibleIndex(), 0);
    EXPECT_EQ(CWnd::GetFocus(), &few.RescanButton());
}

// In the list the list keys move between devices, as in any list, scrolling it to show the device,
// which then holds the focus itself (not its connect button) and is read with its place.
TEST_F(MainFrameTest, ListKeysMoveBetweenDevices) {
    struct Case {
        const char* name;
        UINT key;
        int rowAfter, firstAfter;
    };
    // 15 devices, from the first connect button on; each step starts where the one before ended.
    const Case cases[] = {
        {"down from a connect button", VK_DOWN, 1, 0},
        {"up", VK_UP, 0, 0},
        {"up at the top", VK_UP, 0, 0},
        {"end", VK_END, 14, 5},
        {"down at the bottom", VK_DOWN, 14, 5},
        {"page up: ten devices", VK_PRIOR, 4, 4},
        {"up scrolls one row", VK_UP, 3, 3},
        {"page down", VK_NEXT, 13, 4},
        {"home", VK_HOME, 0, 0},
    };
    CMainFrame& frame = OpenWindow(15);
    ASSERT_EQ(CWnd::GetFocus(), &frame.Row(0).ConnectButton());
    for (const Case& c : cases) {
        PressKey(frame, c.key);
        EXPECT_EQ(CWnd::GetFocus(), &frame.Row(c.rowAfter)) << c.name;
        EXPECT_EQ(frame.FocusIndex(), c.rowAfter) << c.name;
        EXPECT_EQ(frame.FirstVisibleIndex(), c.firstAfter) << c.name;
        EXPECT_EQ(frame.ScrollBar().GetScrollPos(), std::min(c.firstAfter, 6)) << c.name;
    }

    // Tab goes from the device to its connect button, and on to the next device's.
    PressKey(frame, VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), &frame.Row(0).ConnectButton());
    PressKey(frame, VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), &frame.Row(1).ConnectButton());

    // With fewer than ten devices, where the list cannot scroll, the keys still move.
    frame.DestroyWindow();
    m_frame.reset();
    CMainFrame& few = OpenWindow(5);
    PressKey(few, VK_DOWN);
    PressKey(few, VK_DOWN);
    EXPECT_EQ(CWnd::GetFocus(), &few.Row(2));
    PressKey(few, VK_END);
    EXPECT_EQ(CWnd::GetFocus(), &few.Row(4));
    EXPECT_EQ(few.FirstVisibleIndex(), 0);
}

// Enter presses the focused button, a device's connect button from the device itself; Space on a
// device too. Neither ends the window.
TEST_F(MainFrameTest, EnterAndSpaceOnADeviceOpenIt) {
    gui_test::FakeOpener opener;
    CMainFrame& frame = OpenWindow(3);
    PressKey(frame, VK_DOWN);
    PressKey(frame, VK_DOWN);
    ASSERT_EQ(CWnd::GetFocus(), &frame.Row(2));
    PressKey(frame, VK_RETURN);
    EXPECT_EQ(opener.WaitForCall(), (std::vector<std::string>{"http://192.0.2.3", "--end--"}));
    EXPECT_TRUE(frame.IsWindowVisible());
}

TEST_F(MainFrameTest, SpaceOnAFocusedConnectButtonOpensThatDevice) {
    gui_test::FakeOpener opener;
    CMainFrame& frame = OpenWindow(3);
    PressKey(frame, VK_TAB); // from the first row's connect button to the second's
    ASSERT_EQ(CWnd::GetFocus(), &frame.Row(1).ConnectButton());
    PressKey(frame, VK_SPACE);
    EXPECT_EQ(opener.WaitForCall(), (std::vector<std::string>{"http://192.0.2.2", "--end--"}));
}

TEST_F(MainFrameTest, AWheelNotchIsALineStepAndFractionsAddUp) {
    CMainFrame& frame = OpenWindow(15);
    CRemDev& row = frame.Row(2);
    TurnWheel(row, -WHEEL_DELTA);
    EXPECT_EQ(frame.FirstVisibleIndex(), 1);
    EXPECT_EQ(frame.ScrollBar().GetScrollPos(), 1);
    // A touchpad's small steps: three thirds make one row.
    for (int i = 0; i < 3; ++i)
        TurnWheel(row, -WHEEL_DELTA / 3);
    EXPECT_EQ(frame.FirstVisibleIndex(), 2);
    // Over a label (it lets the pointer through to its row) and over the scroll bar itself.
    TurnWheel(frame.Row(3).Label(0), WHEEL_DELTA);
    EXPECT_EQ(frame.FirstVisibleIndex(), 1);
    TurnWheel(frame.ScrollBar(), -2 * WHEEL_DELTA);
    EXPECT_EQ(frame.FirstVisibleIndex(), 3);
    EXPECT_EQ(frame.ScrollBar().GetScrollPos(), 3);

    frame.DestroyWindow();
    m_frame.reset();
    CMainFrame& few = OpenWindow(5);
    TurnWheel(few.Row(0), -WHEEL_DELTA);
    EXPECT_EQ(few.FirstVisibleIndex(), 0);
}

// A click on the window's face, away from its controls.
void PressPointer(CWnd& window) {
    gui_test::ClickPointer(window, POINT{300, 20});
}

// The focus mark's colour on a button's edge, inside the mark, on the face's white.
bool MarkedEdge(CWnd& button) {
    const gui_test::Picture picture = gui_test::GrabWindow(button);
    return picture.At(1, picture.height / 2) == LoadSkinColor(res::kStrListTitleColor);
}

TEST_F(MainFrameTest, TheFocusMarkShowsOnlyAfterKeyboardUse) {
    const gui_test::PointerShield shield;
    CMainFrame& frame = OpenWindow(3);
    PressPointer(frame); // whatever keys an earlier test in this process pressed
    CWnd& button = frame.Row(1).ConnectButton();
    ASSERT_NE(CWnd::GetFocus(), &button);
    const gui_test::Picture unfocused = gui_test::GrabWindow(button);

    // What a pointer user sees of the focused button is its own face, pixel for pixel.
    button.SetFocus();
    const gui_test::Picture unmarked = gui_test::GrabWindow(button);
    EXPECT_FALSE(IsFocusMarkShown());
    EXPECT_FALSE(MarkedEdge(button));
    EXPECT_TRUE(unmarked == unfocused);

    PressKey(frame, VK_TAB);
    PressKey(frame, VK_TAB, kShift);
    ASSERT_EQ(CWnd::GetFocus(), &button);
    EXPECT_TRUE(IsFocusMarkShown());
    EXPECT_TRUE(MarkedEdge(button));
    // Only the focused control is marked.
    EXPECT_FALSE(MarkedEdge(frame.Row(0).ConnectButton()));

    // A pointer press puts it away again.
    PressPointer(frame);
    EXPECT_FALSE(IsFocusMarkShown());
    EXPECT_TRUE(gui_test::GrabWindow(button) == unmarked);
}
