// The image button driven through the desktop's own pointer input (button state included), the
// way a user drives it.
#include "ControlsTestSupport.h"
#include "platform/gui/qt/PointerTracker.h"

#include <gtest/gtest.h>

#ifdef QUELLMARK_HAVE_QTTEST
#include <QCursor>
#include <QTest>
#include <QWindow>

namespace {

using namespace controls_test;

constexpr UINT kButtonId = 1000;
constexpr RECT kButtonRect{30, 20, 60, 40};

class InputButton : public CLumButton {
public:
    bool Attach(CWnd& parent) {
        if (!Create(u"", WS_CHILD | WS_VISIBLE, kButtonRect, &parent, kButtonId)) {
            return false;
        }
        PreSubclassWindow();
        return true;
    }
};

class LumButtonInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.Create(120, 60));
        ASSERT_TRUE(button.Attach(parent));
        parent.buttons.push_back(&button);
        ASSERT_TRUE(button.SetStateImages(normal.get(), hover.get(), pressed.get(), normal.get()));
        QCoreApplication::processEvents();
        window = parent.Widget()->windowHandle();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        QCursor::setPos(500, 500);
        QTest::qWait(20);
        button.DestroyWindow();
        parent.DestroyWindow();
    }

    // Points in the parent's client area, which starts at the screen's origin here.
    void PointerTo(QPoint p) {
        QPoint screen = window->mapToGlobal(p);
        QCursor::setPos(screen);
        QTest::qWait(30); // a few hover polls
    }
    int Clicks() const {
        int n = 0;
        for (const auto& r : parent.received) {
            n += (r.message == WM_COMMAND && r.wParam == MAKEWPARAM(kButtonId, BN_CLICKED)) ? 1 : 0;
        }
        return n;
    }
    int ControlMoves() const {
        int n = 0;
        for (const auto& r : parent.received) {
            n += (r.message == WM_MOUSEMOVE && r.wParam == MK_CONTROL) ? 1 : 0;
        }
        return n;
    }
    COLORREF Face() { return PixelAt(Grab(parent), kButtonRect.left + 15, kButtonRect.top + 10); }

    SkinnedParent parent;
    InputButton button;
    QWindow* window = nullptr;
    std::unique_ptr<Image> normal = SolidImage(20, 12, RGB(200, 0, 0));
    std::unique_ptr<Image> hover = SolidImage(20, 12, RGB(0, 200, 0));
    std::unique_ptr<Image> pressed = SolidImage(20, 12, RGB(0, 0, 200));
};

TEST_F(LumButtonInput, ClickOverTheButtonThenLeave) {
    const QPoint inside(40, 28);
    PointerTo(inside);
    EXPECT_EQ(Face(), RGB(0, 200, 0));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(Face(), RGB(0, 0, 200));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::qWait(20);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(Face(), RGB(0, 200, 0));
    PointerTo({100, 50});
    EXPECT_EQ(Face(), RGB(200, 0, 0));
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(LumButtonInput, PressDragOutAndBackInGivesNoClick) {
    const QPoint inside(40, 28);
    PointerTo(inside);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inside);
    PointerTo({100, 50}); // held: the poll resets the state, the pressed image stays up
    EXPECT_EQ(Face(), RGB(0, 0, 200));
    EXPECT_EQ(button.GetButtonState(), Normal);
    PointerTo(inside); // held moves are ignored: no hover, no re-armed click
    EXPECT_FALSE(button.IsHovering());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::qWait(20);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(ControlMoves(), 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(LumButtonInput, PressDragOutReleaseOutsideGivesNoClick) {
    const QPoint inside(40, 28);
    PointerTo(inside);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inside);
    PointerTo({100, 50});
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QTest::qWait(20);
    EXPECT_EQ(Clicks(), 0);
    ASSERT_EQ(ControlMoves(), 1);
    EXPECT_EQ(Face(), RGB(200, 0, 0));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// Clicked, the button minimised (or hid) its window; the window comes back by other means (the
// tray, a second start) while the pointer is elsewhere. Xwayland, with the pointer over the
// compositor's own panel, then answers a query with the spot of the click and reports the pointer
// entering there, and nothing moves after: the button must not keep its hover look for that, and
// must show it at once when the pointer really moves over it. Where the display system answers
// another spot (X11), or tells only what is true (Wayland: the pointer entered there), its word
// stands.
TEST_F(LumButtonInput, AWindowThatComesBackIsNotLitByTheSpotOfTheLastClick) {
    enum class Reported { Nowhere, Elsewhere, TheOldSpot };
    struct Case {
        const char* name;
        int away;
        int back;
        bool globalQuery;      // false: as on Wayland, which tells nothing outside the windows
        bool pointerElsewhere; // the query answers where the pointer went, not the old spot
        Reported reported;     // what GetCursorPos says after the report of the old spot
    };
    const Case cases[] = {
        {"minimised, the query answers the old spot", SW_MINIMIZE, SW_RESTORE, true, false, Reported::Nowhere},
        {"hidden, the query answers the old spot", SW_HIDE, SW_SHOW, true, false, Reported::Nowhere},
        {"hidden, the query answers another spot", SW_HIDE, SW_SHOW, true, true, Reported::Elsewhere},
        {"hidden, own windows only", SW_HIDE, SW_SHOW, false, false, Reported::TheOldSpot},
    };
    const QPoint inside(40, 28);
    const QPoint elsewhere(600, 500); // outside every window
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointer_tracker::SetGlobalQueryForTesting(c.globalQuery);
        const QPoint spot = inside + QPoint(step++ % 2, 0); // a fresh position for each case
        PointerTo(spot);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, spot);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, spot);
        parent.ShowWindow(c.away);
        QTest::qWait(20);
        if (c.pointerElsewhere) {
            QCursor::setPos(elsewhere);
        }
        parent.ShowWindow(c.back);
        QTest::qWait(20);
        // The report of the pointer entering at the old spot.
        QTest::mouseMove(window, spot);
        QTest::qWait(30);
        POINT pointer{};
        GetCursorPos(&pointer);
        const QPoint oldSpot = window->mapToGlobal(spot);
        switch (c.reported) {
        case Reported::Nowhere:
            EXPECT_EQ(pointer.x, kPointerNowhere);
            EXPECT_EQ(pointer.y, kPointerNowhere);
            EXPECT_FALSE(button.IsHovering());
            EXPECT_EQ(Face(), RGB(200, 0, 0));
            break;
        case Reported::Elsewhere:
            EXPECT_EQ(pointer.x, elsewhere.x());
            EXPECT_EQ(pointer.y, elsewhere.y());
            break;
        case Reported::TheOldSpot:
            EXPECT_EQ(pointer.x, oldSpot.x());
            EXPECT_EQ(pointer.y, oldSpot.y());
            EXPECT_TRUE(button.IsHovering());
            break;
        }

        // The pointer really moves: over the button it lights at once.
        QTest::mouseMove(window, spot + QPoint(0, 1));
        EXPECT_TRUE(button.IsHovering());
        EXPECT_EQ(Face(), RGB(0, 200, 0));
        PointerTo({100, 50});
        EXPECT_EQ(Face(), RGB(200, 0, 0));
    }
    pointer_tracker::SetGlobalQueryForTesting(true);
}

} // namespace
#endif
