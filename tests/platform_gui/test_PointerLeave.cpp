// The pointer as the program's own windows know it: the leave notice, and the position a display
// system that tells nothing about a pointer outside the windows (Wayland) lets the program have.
#include "platform/gui/CWnd.h"
#include "platform/gui/qt/PointerTracker.h"
#include "platform/gui/qt/WindowMover.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class LeaveRecorder : public CWnd {
public:
    int leaves = 0;

protected:
    void OnMouseLeave() override { ++leaves; }
};

class PointerOverOwnWindows : public ::testing::Test {
protected:
    void SetUp() override {
        pointer_tracker::SetGlobalQueryForTesting(false);
        ASSERT_TRUE(window.CreateEx(0, kWindowClassPlain, u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 60},
                                    nullptr, 0));
        ASSERT_TRUE(child.CreateEx(0, kWindowClassPlain, u"", WS_CHILD | WS_VISIBLE, RECT{10, 10, 50, 30},
                                   &window, 5));
    }
    void TearDown() override {
        pointer_tracker::SetGlobalQueryForTesting(true);
        child.DestroyWindow();
        window.DestroyWindow();
    }
    static POINT Pointer() {
        POINT point{};
        GetCursorPos(&point);
        return point;
    }
    static void Send(QWidget* widget, QEvent&& event) { QApplication::sendEvent(widget, &event); }
    static void EnterAt(QWidget* widget, QPoint local) {
        const QPoint global = widget->mapToGlobal(local);
        Send(widget, QEnterEvent(local, local, global));
    }
    static void MoveTo(QWidget* widget, QPoint local) {
        const QPoint global = widget->mapToGlobal(local);
        Send(widget,
             QMouseEvent(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    }

    LeaveRecorder window;
    LeaveRecorder child;
};

TEST_F(PointerOverOwnWindows, PositionsComeFromTheWindowsEventsAndLeavingMakesThemNowhere) {
    QWidget* top = window.Widget();
    EnterAt(top, QPoint(5, 6));
    const QPoint entered = top->mapToGlobal(QPoint(5, 6));
    EXPECT_EQ(Pointer().x, entered.x());
    EXPECT_EQ(Pointer().y, entered.y());

    // A move over the child counts as much as one over the window itself.
    MoveTo(child.Widget(), QPoint(3, 4));
    const QPoint moved = child.Widget()->mapToGlobal(QPoint(3, 4));
    EXPECT_EQ(Pointer().x, moved.x());
    EXPECT_EQ(Pointer().y, moved.y());

    // Leaving the child lands in the window: the child hears it, the position stands.
    Send(child.Widget(), QEvent(QEvent::Leave));
    EXPECT_EQ(child.leaves, 1);
    EXPECT_EQ(window.leaves, 0);
    EXPECT_EQ(Pointer().x, moved.x());

    // Leaving the window leaves the program: no stale position lights anything.
    Send(top, QEvent(QEvent::Leave));
    EXPECT_EQ(window.leaves, 1);
    RECT rect;
    window.GetWindowRect(&rect);
    const POINT nowhere = Pointer();
    EXPECT_EQ(nowhere.x, kPointerNowhere);
    EXPECT_EQ(nowhere.y, kPointerNowhere);
    EXPECT_FALSE(PtInRect(&rect, nowhere));
}

// After the compositor's move the toolkit counts the left button as held, and a compositor may
// send no crossing between windows then: a move over another window is the leave notice for the
// one before (not for a window that holds it), until the next press brings the toolkit's own back.
TEST_F(PointerOverOwnWindows, AfterACompositorMoveAMoveOverAnotherWindowLeavesTheLastOne) {
    LeaveRecorder sibling;
    ASSERT_TRUE(
        sibling.CreateEx(0, kWindowClassPlain, u"", WS_CHILD | WS_VISIBLE, RECT{60, 10, 90, 30}, &window, 6));
    const auto heldMoveTo = [](QWidget* widget, QPoint local) {
        const QPoint global = widget->mapToGlobal(local);
        Send(widget,
             QMouseEvent(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
    };
    NoteCompositorMoveForTesting();
    heldMoveTo(window.Widget(), QPoint(5, 5));
    heldMoveTo(child.Widget(), QPoint(3, 4));
    EXPECT_EQ(window.leaves, 0) << "a move into a child leaves the window that holds it";
    heldMoveTo(child.Widget(), QPoint(4, 4));
    heldMoveTo(sibling.Widget(), QPoint(3, 4));
    EXPECT_EQ(child.leaves, 1);
    heldMoveTo(window.Widget(), QPoint(55, 40));
    EXPECT_EQ(sibling.leaves, 1);
    EXPECT_EQ(child.leaves, 1);

    // The toolkit's own leave notice comes first: no second one.
    heldMoveTo(child.Widget(), QPoint(3, 4));
    Send(child.Widget(), QEvent(QEvent::Leave));
    heldMoveTo(sibling.Widget(), QPoint(3, 4));
    EXPECT_EQ(child.leaves, 2);

    // After a press the toolkit's crossings are to be trusted again.
    NoteLeftButtonPress();
    MoveTo(child.Widget(), QPoint(3, 4));
    EXPECT_EQ(sibling.leaves, 1);
    sibling.DestroyWindow();
}

} // namespace
