// The main window used by keyboard and wheel: where the focus starts, the order Tab follows across
// the buttons and the rows (scrolling a row into view), the list keys between devices and as the
// scroll bar's steps elsewhere, Space and Enter, the wheel's steps, and the focus mark that only
// keyboard use shows.
#include "MainFrameFixture.h"
#include "platform/gui/FocusMark.h"
#include "platform/gui/WheelSteps.h"
#include "skin/SkinTable.h"
#include "ui/main_window/FocusOrder.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A key pressed and released the way the desktop delivers it: to the widget that has the focus.
void PressKey(CWnd& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    CWnd* focus = CWnd::GetFocus();
    QWidget* target = focus ? focus->Widget() : window.Widget();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

void TurnWheel(QWidget* widget, int delta) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// A fake xdg-open first in PATH for the life of the object, recording its argument.
class RecordingOpener {
public:
    RecordingOpener()
        : m_dir(std::filesystem::temp_directory_path() / ("qm12-keys-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_dir);
        std::ofstream(m_dir / "xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << Log().string() << "'\n";
        std::filesystem::permissions(m_dir / "xdg-open", std::filesystem::perms::owner_all);
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (m_dir.string() + ":" + m_oldPath).c_str(), 1);
    }
    ~RecordingOpener() {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        std::filesystem::remove_all(m_dir);
    }
    std::string WaitForFirst() const {
        std::string line;
        for (int i = 0; i < 300 && line.empty(); ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(Log());
            std::getline(in, line);
        }
        return line;
    }

private:
    std::filesystem::path Log() const { return m_dir / "opened.log"; }
    std::filesystem::path m_dir;
    std::string m_oldPath;
};

QColor AccentColour() {
    const COLORREF accent = LoadSkinColor(res::kStrListTitleColor);
    return QColor(GetRValue(accent), GetGValue(accent), GetBValue(accent));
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
        PressKey(frame, Qt::Key_Tab);
        ASSERT_EQ(CWnd::GetFocus(), expected[k]) << "stop " << k;
        if (k >= 3 && k < 18) {
            const int row = static_cast<int>(k) - 3;
            EXPECT_TRUE(frame.Row(row).IsWindowVisible()) << "row " << row << " not scrolled into view";
            EXPECT_EQ(frame.ScrollBar().GetScrollPos(), frame.FirstVisibleIndex());
        }
    }
    EXPECT_EQ(frame.FirstVisibleIndex(), 5); // the last row brought the list to its end

    // Shift+Tab walks back: from rescan to the last row, from minimise around to rescan.
    PressKey(frame, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(CWnd::GetFocus(), &frame.Row(14).ConnectButton());
    // The first row is out of view now: reaching it from close scrolls back to the top.
    frame.MinimiseButton().SetFocus();
    PressKey(frame, Qt::Key_Tab, Qt::NoModifier);
    PressKey(frame, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(CWnd::GetFocus(), &frame.Row(0).ConnectButton());
    EXPECT_EQ(frame.FirstVisibleIndex(), 0);
    EXPECT_TRUE(frame.Row(0).IsWindowVisible());
}

TEST_F(MainFrameTest, ListKeysAreTheScrollBarsSteps) {
    struct Case {
        const char* name;
        int key;
        int firstBefore, firstAfter;
    };
    // 15 devices: the thumb has positions 0 to 6; page steps move two rows.
    const Case cases[] = {
        {"down: a line", Qt::Key_Down, 0, 1},        {"up: a line", Qt::Key_Up, 3, 2},
        {"up at the top", Qt::Key_Up, 0, 0},         {"page down: two rows", Qt::Key_PageDown, 0, 2},
        {"page up: two rows", Qt::Key_PageUp, 4, 2}, {"end: the thumb's bottom", Qt::Key_End, 0, 6},
        {"home: the top", Qt::Key_Home, 5, 0},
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
    PressKey(few, Qt::Key_Down);
    PressKey(few, Qt::Key_End);
    EXPECT_EQ(few.FirstVisibleIndex(), 0);
    EXPECT_EQ(CWnd::GetFocus(), &few.RescanButton());
}

// In the list the list keys move between devices, as in any list, scrolling it to show the device,
// which then holds the focus itself (not its connect button) and is read with its place.
TEST_F(MainFrameTest, ListKeysMoveBetweenDevices) {
    struct Case {
        const char* name;
        int key;
        int rowAfter, firstAfter;
    };
    // 15 devices, from the first connect button on; each step starts where the one before ended.
    const Case cases[] = {
        {"down from a connect button", Qt::Key_Down, 1, 0},
        {"up", Qt::Key_Up, 0, 0},
        {"up at the top", Qt::Key_Up, 0, 0},
        {"end", Qt::Key_End, 14, 5},
        {"down at the bottom", Qt::Key_Down, 14, 5},
        {"page up: ten devices", Qt::Key_PageUp, 4, 4},
        {"up scrolls one row", Qt::Key_Up, 3, 3},
        {"page down", Qt::Key_PageDown, 13, 4},
        {"home", Qt::Key_Home, 0, 0},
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
    PressKey(frame, Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), &frame.Row(0).ConnectButton());
    PressKey(frame, Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), &frame.Row(1).ConnectButton());

    // With fewer than ten devices, where the list cannot scroll, the keys still move.
    frame.DestroyWindow();
    m_frame.reset();
    CMainFrame& few = OpenWindow(5);
    PressKey(few, Qt::Key_Down);
    PressKey(few, Qt::Key_Down);
    EXPECT_EQ(CWnd::GetFocus(), &few.Row(2));
    PressKey(few, Qt::Key_End);
    EXPECT_EQ(CWnd::GetFocus(), &few.Row(4));
    EXPECT_EQ(few.FirstVisibleIndex(), 0);
}

// Enter presses the focused button, a device's connect button from the device itself; Space on a
// device too. Neither ends the window.
TEST_F(MainFrameTest, EnterAndSpaceOnADeviceOpenIt) {
    RecordingOpener opener;
    CMainFrame& frame = OpenWindow(3);
    PressKey(frame, Qt::Key_Down);
    PressKey(frame, Qt::Key_Down);
    ASSERT_EQ(CWnd::GetFocus(), &frame.Row(2));
    PressKey(frame, Qt::Key_Return);
    EXPECT_EQ(opener.WaitForFirst(), "http://192.0.2.3");
    EXPECT_TRUE(frame.IsWindowVisible());
}

TEST_F(MainFrameTest, SpaceOnAFocusedConnectButtonOpensThatDevice) {
    RecordingOpener opener;
    CMainFrame& frame = OpenWindow(3);
    PressKey(frame, Qt::Key_Tab); // from the first row's connect button to the second's
    ASSERT_EQ(CWnd::GetFocus(), &frame.Row(1).ConnectButton());
    PressKey(frame, Qt::Key_Space);
    EXPECT_EQ(opener.WaitForFirst(), "http://192.0.2.2");
}

TEST_F(MainFrameTest, AWheelNotchIsALineStepAndFractionsAddUp) {
    CMainFrame& frame = OpenWindow(15);
    QWidget* row = frame.Row(2).Widget();
    TurnWheel(row, -WHEEL_DELTA);
    EXPECT_EQ(frame.FirstVisibleIndex(), 1);
    EXPECT_EQ(frame.ScrollBar().GetScrollPos(), 1);
    // A touchpad's small steps: three thirds make one row.
    for (int i = 0; i < 3; ++i)
        TurnWheel(row, -WHEEL_DELTA / 3);
    EXPECT_EQ(frame.FirstVisibleIndex(), 2);
    // Over a label (it lets the pointer through to its row) and over the scroll bar itself.
    TurnWheel(frame.Row(3).Label(0).Widget(), WHEEL_DELTA);
    EXPECT_EQ(frame.FirstVisibleIndex(), 1);
    auto* bar = frame.ScrollBar().Widget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    TurnWheel(bar, -2 * WHEEL_DELTA);
    EXPECT_EQ(frame.FirstVisibleIndex(), 3);

    frame.DestroyWindow();
    m_frame.reset();
    CMainFrame& few = OpenWindow(5);
    TurnWheel(few.Row(0).Widget(), -WHEEL_DELTA);
    EXPECT_EQ(few.FirstVisibleIndex(), 0);
}

void PressPointer(CWnd& window) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 20), QPointF(300, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300, 20), QPointF(300, 20), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(), &release);
}

TEST_F(MainFrameTest, TheFocusMarkShowsOnlyAfterKeyboardUse) {
    CMainFrame& frame = OpenWindow(3);
    PressPointer(frame); // whatever keys an earlier test in this process pressed
    QWidget* button = frame.Row(1).ConnectButton().Widget();
    const QColor accent = AccentColour();
    const QPoint edge(1, button->height() / 2); // inside the mark, on the face's white

    frame.Row(1).ConnectButton().SetFocus();
    const QImage unmarked = button->grab().toImage();
    EXPECT_FALSE(IsFocusMarkShown());
    EXPECT_NE(unmarked.pixelColor(edge).rgb(), accent.rgb());
    // What a pointer user sees is the button's own face, pixel for pixel.
    EXPECT_EQ(unmarked.convertToFormat(QImage::Format_ARGB32),
              frame.Row(1).ConnectButton().Surface().convertToFormat(QImage::Format_ARGB32));

    PressKey(frame, Qt::Key_Tab);
    PressKey(frame, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(CWnd::GetFocus(), &frame.Row(1).ConnectButton());
    EXPECT_TRUE(IsFocusMarkShown());
    EXPECT_EQ(button->grab().toImage().pixelColor(edge).rgb(), accent.rgb());
    // Only the focused control is marked.
    EXPECT_NE(frame.Row(0).ConnectButton().Widget()->grab().toImage().pixelColor(edge).rgb(), accent.rgb());

    // A pointer press puts it away again.
    PressPointer(frame);
    EXPECT_FALSE(IsFocusMarkShown());
    EXPECT_EQ(button->grab().toImage().convertToFormat(QImage::Format_ARGB32),
              unmarked.convertToFormat(QImage::Format_ARGB32));
}
