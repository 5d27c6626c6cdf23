// The image button: its state machine, its face and its clicks.
#include "LumButtonFixture.h"
#include "platform/gui/Cursor.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace controls_test;

// The button was created with BS_PUSHBUTTON. PreSubclassWindow must replace only the type bits
// under BS_TYPEMASK and leave the WS_ bits as they were.
TEST_F(LumButtonTest, AttachingSwitchesToOwnerDrawnAndKeepsTheWindowStyle) {
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_TRUE(button.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(button.GetStyle() & WS_CHILD);
    EXPECT_TRUE(button.GetStyle() & WS_TABSTOP);
}

// A null hover image makes SetStateImages refuse the whole set.
TEST_F(LumButtonTest, StateImagesNeedAllFour) {
    EXPECT_FALSE(
        button.SetStateImages(images.normal.get(), nullptr, images.pressed.get(), images.disabled.get()));
    // Nothing was taken: the button still draws nothing, the skin shows through.
    button.Invalidate();
    // UpdateWindow paints now, so the following Grab sees the result instead of a pending invalid
    // region.
    button.UpdateWindow();
    // With no images the centre shows the parent's skin at the same parent coordinates.
    EXPECT_EQ(Face(), SkinColour(kButtonRect.left + 15, kButtonRect.top + 10));
    GiveImages();
    EXPECT_EQ(Face(), kNormal);
    // A refused call keeps the earlier complete set: the face is still kNormal, not blank.
    EXPECT_FALSE(
        button.SetStateImages(nullptr, images.normal.get(), images.normal.get(), images.normal.get()));
    EXPECT_EQ(Face(), kNormal);
}

// Clicking must work without images: the press paints nothing over the skin, and the release still
// sends one BN_CLICKED.
TEST_F(LumButtonTest, WithoutImagesDrawsNothingAndStillClicks) {
    PointerAt({5, 5});
    Send(WM_MOUSEMOVE, 0, {5, 5});
    Send(WM_LBUTTONDOWN, MK_LBUTTON, {5, 5});
    // These points are two opposite corners and the centre of the 30 x 20 button.
    for (POINT p : {POINT{0, 0}, POINT{15, 10}, POINT{29, 19}}) {
        EXPECT_EQ(FaceAt(p), SkinColour(kButtonRect.left + p.x, kButtonRect.top + p.y));
    }
    Send(WM_LBUTTONUP, 0, {5, 5});
    EXPECT_EQ(Clicks(), 1);
}

// One step of a pointer story.
enum class Step { PointerIn, PointerOut, Move, MoveHeld, Down, UpIn, UpOut, Tick, Disable, Enable };

// One pointer story and the state it must end in. The last two flags are checked against
// IsHovering, the hover timer and the window capture.
struct StoryCase {
    const char* name;
    std::vector<Step> steps;
    int clicks;
    int controlMoves; // WM_MOUSEMOVE with MK_CONTROL that the parent got
    COLORREF face;
    int state;
    bool hovering;
    bool captured = false; // the platform button still holds the pointer (the left button is down)
};

// A pointer resting on the button costs nothing: the tick after entering stops the timer, and
// only the leave notice starts it again, so the face still goes one tick after the pointer left.
TEST_F(LumButtonTest, ARestingPointerStopsTheTicksUntilTheLeaveNotice) {
    // The pointer is placed on screen before the move message, because the tick reads the real
    // pointer position and not the message's coordinates.
    GiveImages();
    PointerAt({10, 8});
    Send(WM_MOUSEMOVE, 0, {10, 8});
    // The first move inside starts hover tracking through the timer.
    EXPECT_TRUE(button.IsTimerRunning(CLumButton::kHoverTimer));
    Tick();
    EXPECT_EQ(Face(), kHover);
    EXPECT_TRUE(button.IsHovering());
    // The tick sees the pointer still inside, shows hover and stops the timer.
    EXPECT_FALSE(button.IsTimerRunning(CLumButton::kHoverTimer)) << "a resting pointer keeps the timer going";

    PointerAt({45, 30});
    // The leave notice only restarts the timer; the next tick decides the face.
    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_TRUE(button.IsTimerRunning(CLumButton::kHoverTimer)) << "the leave notice did not start the timer";
    EXPECT_EQ(Face(), kHover) << "the face changes at the tick, not at the notice";
    Tick();
    EXPECT_EQ(Face(), kNormal);
    EXPECT_FALSE(button.IsHovering());
    EXPECT_FALSE(button.IsTimerRunning(CLumButton::kHoverTimer));
}

// Combines the fixture with a parameter, so every story starts with a fresh parent and button.
class ButtonStory : public LumButtonTest, public ::testing::WithParamInterface<StoryCase> {};

TEST_P(ButtonStory, EndsWithTheRightFaceAndClicks) {
    GiveImages();
    // The inside point is well within the 30 x 20 client area; the outside point lies past both
    // far edges.
    const POINT inside{10, 8};
    const POINT outside{45, 30}; // beyond the button's right and bottom edges
    // The steps run in order. PointerIn and PointerOut move only the real pointer, which Tick
    // reads, while the message steps carry their own coordinates.
    for (Step step : GetParam().steps) {
        switch (step) {
        case Step::PointerIn:
            PointerAt(inside);
            break;
        case Step::PointerOut:
            PointerAt(outside);
            break;
        case Step::Move:
            Send(WM_MOUSEMOVE, 0, inside);
            break;
        // This step sends two held moves, ending outside, as a drag leaving the button would.
        case Step::MoveHeld:
            Send(WM_MOUSEMOVE, MK_LBUTTON, inside);
            Send(WM_MOUSEMOVE, MK_LBUTTON, outside);
            break;
        case Step::Down:
            Send(WM_LBUTTONDOWN, MK_LBUTTON, inside);
            break;
        case Step::UpIn:
            Send(WM_LBUTTONUP, 0, inside);
            break;
        case Step::UpOut:
            Send(WM_LBUTTONUP, 0, outside);
            break;
        case Step::Tick:
            Tick();
            break;
        // UpdateWindow repaints right away, so a later Face() sees the face for the new enabled
        // state.
        case Step::Disable:
            button.EnableWindow(FALSE);
            button.UpdateWindow();
            break;
        case Step::Enable:
            button.EnableWindow(TRUE);
            button.UpdateWindow();
            break;
        }
    }
    const auto& expected = GetParam();
    EXPECT_EQ(Clicks(), expected.clicks);
    EXPECT_EQ(static_cast<int>(ControlMoves().size()), expected.controlMoves);
    EXPECT_EQ(Face(), expected.face);
    EXPECT_EQ(button.GetButtonState(), expected.state);
    EXPECT_EQ(button.IsHovering(), expected.hovering);
    // Each story's row also checks that the hover timer runs exactly when the button reports
    // hovering.
    EXPECT_EQ(button.IsTimerRunning(CLumButton::kHoverTimer), expected.hovering);
    // Capture is expected only while the left button is down; the release must give it back.
    EXPECT_EQ(CWnd::GetCapture() == &button, expected.captured);
}

using S = Step;
// A release after a held move that ends outside gives no click and one MK_CONTROL move to the
// parent. This holds in PressOutInRelease even though the release message itself carries the
// inside point.
INSTANTIATE_TEST_SUITE_P(
    Stories, ButtonStory,
    ::testing::Values(
        StoryCase{"HoverShowsHoverImage", {S::PointerIn, S::Move}, 0, 0, kHover, Hover, true},
        StoryCase{"LeavingReturnsToNormal",
                  {S::PointerIn, S::Move, S::PointerOut, S::Tick},
                  0,
                  0,
                  kNormal,
                  Normal,
                  false},
        StoryCase{"PressedShowsPressedImage",
                  {S::PointerIn, S::Move, S::Down},
                  0,
                  0,
                  kPressed,
                  Pressed,
                  true,
                  true},
        StoryCase{"ClickShowsHoverUntilLeaving",
                  {S::PointerIn, S::Move, S::Down, S::UpIn},
                  1,
                  0,
                  kHover,
                  Released,
                  true},
        StoryCase{"ClickThenLeave",
                  {S::PointerIn, S::Move, S::Down, S::UpIn, S::PointerOut, S::Tick},
                  1,
                  0,
                  kNormal,
                  Normal,
                  false},
        // Leaving while held resets the state; the pressed image stays up until the release.
        StoryCase{"PressDragOutKeepsPressedImage",
                  {S::PointerIn, S::Move, S::Down, S::PointerOut, S::MoveHeld, S::Tick},
                  0,
                  0,
                  kPressed,
                  Normal,
                  false,
                  true},
        StoryCase{"PressDragOutRelease",
                  {S::PointerIn, S::Move, S::Down, S::PointerOut, S::MoveHeld, S::Tick, S::UpOut},
                  0,
                  1,
                  kNormal,
                  Released,
                  false},
        StoryCase{
            "PressOutInRelease",
            {S::PointerIn, S::Move, S::Down, S::PointerOut, S::Tick, S::PointerIn, S::MoveHeld, S::UpIn},
            0,
            1,
            kNormal,
            Released,
            false},
        StoryCase{"DisabledNeverHovers", {S::Disable, S::PointerIn, S::Move}, 0, 0, kDisabled, Normal, false},
        StoryCase{"DisabledStaysDisabledWhenPressed",
                  {S::Disable, S::PointerIn, S::Move, S::Down, S::UpIn},
                  0,
                  0,
                  kDisabled,
                  Released,
                  false},
        // Disabled right after a click: the hover timer keeps running, and once enabled again the
        // face shows the state it had until a tick finds the pointer gone.
        StoryCase{"DisabledAfterClick",
                  {S::PointerIn, S::Move, S::Down, S::UpIn, S::Disable, S::PointerOut, S::Tick},
                  1,
                  0,
                  kDisabled,
                  Released,
                  true},
        StoryCase{"EnabledAgainShowsHover",
                  {S::PointerIn, S::Move, S::Down, S::UpIn, S::Disable, S::PointerOut, S::Tick, S::Enable},
                  1,
                  0,
                  kHover,
                  Released,
                  true},
        StoryCase{
            "EnabledAgainThenTick",
            {S::PointerIn, S::Move, S::Down, S::UpIn, S::Disable, S::PointerOut, S::Tick, S::Enable, S::Tick},
            1,
            0,
            kNormal,
            Normal,
            false}),
    [](const auto& info) { return std::string(info.param.name); });

// This story runs on the real hover timer, not on ticks given by the test.
TEST_F(LumButtonTest, HoverTimerFindsThePointerGoneWithinAFewTicks) {
    // Dropping the hold lets the button's own WM_TIMER messages arrive.
    heldTicks.reset(); // the timer's own ticks are what this story is about
    GiveImages();
    PointerAt({10, 8});
    Send(WM_MOUSEMOVE, 0, {10, 8});
    ASSERT_TRUE(button.IsTimerRunning(CLumButton::kHoverTimer));
    PointerAt({45, 30});
    const auto start = std::chrono::steady_clock::now();
    // Messages are pumped in 5 ms slices until hovering ends, with a 2 s ceiling so a stuck timer
    // fails the test instead of hanging it.
    while (button.IsHovering() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        gui_test::RunMessagesFor(std::chrono::milliseconds(5));
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(button.IsHovering());
    // Half a second is far above a 10 ms poll and still catches a much slower one.
    EXPECT_LT(waited, std::chrono::milliseconds(500)); // a 10 ms poll, not a slow one
    EXPECT_FALSE(button.IsTimerRunning(CLumButton::kHoverTimer));
    EXPECT_EQ(Face(), kNormal);
}

// A release outside sends no click. Instead the parent gets a WM_MOUSEMOVE with MK_CONTROL whose
// lParam is the release point in the button's client coordinates, negative x included.
TEST_F(LumButtonTest, ReleaseOutsideTellsTheParentWhereWithControlFlag) {
    GiveImages();
    PointerAt({10, 8});
    Send(WM_MOUSEMOVE, 0, {10, 8});
    Send(WM_LBUTTONDOWN, MK_LBUTTON, {10, 8});
    PointerAt({-7, 30});
    // The tick sees the pointer gone while the button is held, before the release arrives.
    Tick();
    Send(WM_LBUTTONUP, 0, {-7, 30});
    const auto moves = ControlMoves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].lParam, MAKEPOINTLPARAM(-7, 30));
    EXPECT_EQ(Clicks(), 0);
}

// Only the pressed image moves: it covers columns 6..25 and rows 5..16, so (25, 16) turns pressed
// and (5, 4) shows the skin.
TEST_F(LumButtonTest, PressedImageSitsOnePixelRightAndDown) {
    GiveImages();
    // 20 x 12 centred in 30 x 20: columns 5..24, rows 4..15.
    const POINT topLeft{5, 4};
    const POINT belowRight{25, 16};
    EXPECT_EQ(FaceAt(topLeft), kNormal);
    // Point (25, 16) is one past the normal image's last column and row, so the skin shows there
    // before the press.
    EXPECT_EQ(FaceAt(belowRight), SkinColour(kButtonRect.left + 25, kButtonRect.top + 16));
    PointerAt({10, 8});
    Send(WM_MOUSEMOVE, 0, {10, 8});
    Send(WM_LBUTTONDOWN, MK_LBUTTON, {10, 8});
    EXPECT_EQ(FaceAt(topLeft), SkinColour(kButtonRect.left + 5, kButtonRect.top + 4));
    EXPECT_EQ(FaceAt({6, 5}), kPressed);
    EXPECT_EQ(FaceAt(belowRight), kPressed);
    EXPECT_EQ(FaceAt({26, 17}), SkinColour(kButtonRect.left + 26, kButtonRect.top + 17));
}

// A 40 x 30 image is placed at (30 - 40) / 2 = -5 and (20 - 30) / 2 = -5, so it covers the whole
// 30 x 20 button.
TEST_F(LumButtonTest, LargerImageIsClippedByTheButton) {
    auto big = SolidImage(40, 30, kNormal);
    ASSERT_TRUE(button.SetStateImages(big.get(), big.get(), big.get(), big.get()));
    parent.Invalidate();
    parent.UpdateWindow();
    button.Invalidate();
    button.UpdateWindow();
    const gui_test::Picture shot = Grab(parent);
    // All four corner pixels of the button show the image.
    for (POINT p : {POINT{0, 0}, POINT{29, 0}, POINT{0, 19}, POINT{29, 19}}) {
        EXPECT_EQ(PixelAt(shot, kButtonRect.left + p.x, kButtonRect.top + p.y), kNormal);
    }
    // Nothing spills over the parent around the button.
    for (POINT p :
         {POINT{kButtonRect.left - 1, kButtonRect.top}, POINT{kButtonRect.right, kButtonRect.top},
          POINT{kButtonRect.left, kButtonRect.top - 1}, POINT{kButtonRect.left, kButtonRect.bottom}}) {
        // Each point lies one pixel outside one edge of the button rectangle.
        EXPECT_EQ(PixelAt(shot, p.x, p.y), SkinColour(p.x, p.y)) << p.x << "," << p.y;
    }
}

// The yellow colour shows when not hovering and cyan after a move inside, so the first
// SetTextColours argument is the normal colour and the second the hover colour.
TEST_F(LumButtonTest, TextOnlyCaptionTakesStateColours) {
    GiveImages();
    button.SetDrawMode(TextOnly);
    button.SetTextAlignment(1);
    button.SetTextColours(RGB(255, 255, 0), RGB(0, 255, 255));
    button.SetWindowText(u"MMMM");
    auto countColour = [&](COLORREF colour) {
        const gui_test::Picture shot = Grab(parent);
        int n = 0;
        for (int y = kButtonRect.top; y < kButtonRect.bottom; ++y) {
            for (int x = kButtonRect.left; x < kButtonRect.right; ++x) {
                // Pixels are counted when close to the colour rather than equal to it, so shaded
                // caption pixels near that colour still count.
                n += ColourDistance(PixelAt(shot, x, y), colour) < 40 ? 1 : 0;
            }
        }
        return n;
    };
    button.Invalidate();
    button.UpdateWindow();
    // More than five matching pixels means the caption is drawn in that colour.
    EXPECT_GT(countColour(RGB(255, 255, 0)), 5);
    EXPECT_EQ(countColour(RGB(0, 255, 255)), 0);
    PointerAt({10, 8});
    Send(WM_MOUSEMOVE, 0, {10, 8});
    EXPECT_GT(countColour(RGB(0, 255, 255)), 5);
}

// In OwnerSelected mode, selector 2 shows the pressed image and selector 1 the hover image.
TEST_F(LumButtonTest, LatchingAndOwnerSelectedModesPickTheirOwnImage) {
    GiveImages();
    button.SetDrawMode(OwnerSelected);
    button.SetImageSelector(2);
    button.Invalidate();
    button.UpdateWindow();
    EXPECT_EQ(Face(), kPressed);
    // The owner decides alone: the pointer does not start hover tracking.
    PointerAt({10, 8});
    Send(WM_MOUSEMOVE, 0, {10, 8});
    // A move in this mode does not start hover tracking.
    EXPECT_FALSE(button.IsHovering());
    button.SetImageSelector(1);
    button.Invalidate();
    button.UpdateWindow();
    EXPECT_EQ(Face(), kHover);

    // Once in Latching mode, a move shows hover and a press shows normal (unlatched Pressed is
    // Normal). The release sets the latch, after which the pressed image stays even once a tick
    // finds the pointer gone.
    button.SetDrawMode(Latching);
    Send(WM_MOUSEMOVE, 0, {10, 8});
    EXPECT_EQ(Face(), kHover);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, {10, 8});
    EXPECT_EQ(Face(), kNormal);
    Send(WM_LBUTTONUP, 0, {10, 8});
    EXPECT_TRUE(button.IsClickedLatch());
    PointerAt({45, 30});
    Tick();
    EXPECT_EQ(Face(), kPressed); // latched for good
    EXPECT_EQ(Clicks(), 1);
}

// WM_SETCURSOR returns false until a pointer cursor is set, and true after setting the same id
// twice.
TEST_F(LumButtonTest, PointerCursorAnswersSetCursor) {
    EXPECT_FALSE(button.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(button.m_hWnd),
                                    MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    button.SetPointerCursor(138);
    button.SetPointerCursor(138); // replacing releases the first
    EXPECT_TRUE(button.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(button.m_hWnd),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
}

} // namespace
