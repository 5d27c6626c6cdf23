// The label on the offscreen desktop: setters, painting, layout flags, blinking and clicks.
#include "ControlsTestSupport.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/SystemMetrics.h"
#include "ui/controls/LabelLayout.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <thread>

namespace {

using namespace controls_test;

// Tests the label control by creating it as a child of a skinned parent on the offscreen desktop,
// grabbing the parent's pixels and comparing them with the skin beneath or with a known fill. The
// fixture's Attach gives every label the same bold font and red caption before a test runs. Ink
// shrinks a screenshot to the label-relative box of pixels that differ from what lies under the
// label, CountColour counts pixels near one colour, and LabelPixel samples a single point. Layout,
// emboss and rotation tests compare those boxes, while blink and colour tests drive the label by
// sending WM_TIMER and WM_SYSCOLORCHANGE straight to it. Two parameterised suites cover placement
// style flags and link clicks, where a fake opener records what the desktop would open and the
// parent records its notifications.
constexpr UINT kLabelId = 1013;
// Label-relative (159, 39) is the last pixel inside it, at parent point (179, 49), which the
// transparency and fill tests sample.
constexpr RECT kLabelRect{20, 10, 180, 50}; // 160 x 40
// Caption colour the fixture sets; a count of pixels near it tells whether the text was painted in
// the current state.
constexpr COLORREF kInk = RGB(255, 0, 0);

// Create alone makes the window; PreSubclassWindow is the step that picks up the control's font
// and settings, and the argument-free overload runs only that step on a window that already
// exists.
class TestLabel : public CLumStatic {
public:
    bool Attach(CWnd& parent, const RECT& rect, DWORD style, std::u16string_view text) {
        if (!Create(text, style, rect, &parent, kLabelId)) {
            return false;
        }
        PreSubclassWindow();
        return true;
    }
    void Attach() { PreSubclassWindow(); }
};

// A font's face name (its units are wchar_t on Windows).
std::u16string FaceName(const LOGFONT& font) {
    std::u16string name;
    // Stops at the first zero unit or at the array's end, so a name that fills the whole array
    // with no end mark is still read in bounds.
    for (std::size_t i = 0; i < std::size(font.lfFaceName) && font.lfFaceName[i] != 0; ++i) {
        name.push_back(static_cast<char16_t>(font.lfFaceName[i]));
    }
    return name;
}

// Where a label's painting differs from the skin under it.
struct InkBox {
    // Edges start inverted so the first ink pixel sets all four through min and max; right and
    // bottom are exclusive, and an unchanged box means no ink.
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    int pixels = 0;
    bool Empty() const { return pixels == 0; }
};

class LumStaticTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(parent.Create(200, 60)); }
    void TearDown() override {
        label.DestroyWindow();
        parent.DestroyWindow();
    }

    // The style always gains WS_CHILD and WS_VISIBLE; the -16 height is the one SetPointSize(12)
    // gives at 96 dpi in the point-size test.
    void Attach(DWORD style, std::u16string_view text, const RECT& rect = kLabelRect) {
        ASSERT_TRUE(label.Attach(parent, rect, WS_CHILD | WS_VISIBLE | style, text));
        LOGFONT font{};
        font.lfHeight = -16;
        font.lfWeight = FW_BOLD;
        font.lfPitchAndFamily = FF_SWISS;
        label.SetFontDescription(font).SetCaptionColor(kInk);
    }

    // Label-relative box of the pixels that are not the skin (or, given, not that fill colour).
    InkBox Ink(std::optional<COLORREF> fill = std::nullopt, const RECT& rect = kLabelRect) {
        const gui_test::Picture shot = Grab(parent);
        InkBox box;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                const COLORREF under = fill ? *fill : SkinColour(x, y);
                // A distance of 40 lets pixels blended close to the skin count as empty; an ink
                // pixel at parent (25, 12) makes the box left 5, top 2, right 6, bottom 3.
                if (ColourDistance(PixelAt(shot, x, y), under) > 40) {
                    box.left = std::min(box.left, x - int(rect.left));
                    box.top = std::min(box.top, y - int(rect.top));
                    box.right = std::max(box.right, x - int(rect.left) + 1);
                    box.bottom = std::max(box.bottom, y - int(rect.top) + 1);
                    ++box.pixels;
                }
            }
        }
        return box;
    }
    int CountColour(COLORREF colour, int tolerance = 30) {
        const gui_test::Picture shot = Grab(parent);
        int n = 0;
        for (int y = kLabelRect.top; y < kLabelRect.bottom; ++y) {
            for (int x = kLabelRect.left; x < kLabelRect.right; ++x) {
                // Always scans kLabelRect, whatever rect the label was attached with, so it only
                // suits labels at the default position.
                n += ColourDistance(PixelAt(shot, x, y), colour) <= tolerance ? 1 : 0;
            }
        }
        return n;
    }
    COLORREF LabelPixel(int x, int y) {
        return PixelAt(Grab(parent), kLabelRect.left + x, kLabelRect.top + y);
    }

    PointerEventShield shield;
    SkinnedParent parent;
    TestLabel label;
};

TEST_F(LumStaticTest, SettersChainAndReportTheCaptionColour) {
    Attach(SS_LEFT, u"Model");
    CLumStatic& same = label.SetCaptionColor(RGB(1, 2, 3))
                           .SetBold(true)
                           .SetItalic(1)
                           .SetUnderline(1)
                           .SetPointSize(12)
                           .SetEmbossColor(RGB(9, 9, 9))
                           .SetLinkTarget(u"http://x");
    // Every setter returns the label itself, so a chain applies all of its changes to one object.
    EXPECT_EQ(&same, &label);
    COLORREF colour = 0;
    EXPECT_EQ(&label.GetCaptionColor(colour), &label);
    EXPECT_EQ(colour, RGB(1, 2, 3));
    const LOGFONT& font = label.GetFontDescription();
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfHeight, -16);
    // The angle is stored in tenths of a degree: 30 becomes 300 in both escapement and
    // orientation.
    label.SetBold(false).SetTextAngle(30, false);
    EXPECT_EQ(label.GetFontDescription().lfWeight, FW_NORMAL);
    EXPECT_EQ(label.GetFontDescription().lfEscapement, 300);
    EXPECT_EQ(label.GetFontDescription().lfOrientation, 300);
}

TEST_F(LumStaticTest, AttachingWithoutAFontTakesTheSystemFont) {
    ASSERT_TRUE(label.Attach(parent, kLabelRect, WS_CHILD | WS_VISIBLE, u"x"));
    LOGFONT system{};
    ASSERT_TRUE(CFont::FromStock(SYSTEM_FONT)->GetLogFont(&system));
    EXPECT_EQ(label.GetFontDescription().lfHeight, system.lfHeight);
    EXPECT_EQ(FaceName(label.GetFontDescription()), FaceName(system));
}

TEST_F(LumStaticTest, AttachingTakesTheControlsOwnFont) {
    // Created without the helper so a font can be set on the window before PreSubclassWindow reads
    // it.
    ASSERT_TRUE(label.Create(u"x", WS_CHILD | WS_VISIBLE, kLabelRect, &parent, kLabelId));
    LOGFONT own{};
    own.lfHeight = -21;
    own.lfItalic = 1;
    std::copy_n(u"Liberation Serif", 16, own.lfFaceName);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&own));
    label.SetFont(font.GetSafeHandle(), FALSE);
    label.Attach(); // what subclassing by a dialog does next
    EXPECT_EQ(label.GetFontDescription().lfHeight, -21);
    EXPECT_EQ(label.GetFontDescription().lfItalic, 1);
    EXPECT_EQ(FaceName(label.GetFontDescription()), u"Liberation Serif");
}

TEST_F(LumStaticTest, CaptionOnlyOnceTheWindowExists) {
    // Before the window exists the caption is dropped, not kept for later.
    label.SetCaption(u"lost");
    Attach(SS_LEFT, u"");
    EXPECT_EQ(label.GetWindowText(), u"");
    label.SetCaption(u"kept");
    EXPECT_EQ(label.GetWindowText(), u"kept");
}

TEST_F(LumStaticTest, FaceNamesAreCutAt31Characters) {
    Attach(SS_LEFT, u"x");
    const std::u16string longName(40, u'F');
    // The 40-unit name is cut to 31, leaving room for the end mark in the face-name array.
    label.SetFaceName(longName, 0);
    EXPECT_EQ(FaceName(label.GetFontDescription()), longName.substr(0, 31));
    // A pair of surrogates is never cut in half.
    std::u16string withPair(30, u'a');
    // After 30 units of 'a', the surrogate pair would take units 31 and 32; only one fits, so the
    // whole pair and everything after it are dropped.
    withPair += u"\U0001F600tail";
    label.SetFaceName(withPair, 2);
    EXPECT_EQ(FaceName(label.GetFontDescription()), std::u16string(30, u'a'));
    EXPECT_EQ(label.GetFontDescription().lfCharSet, 2);
}

TEST_F(LumStaticTest, PointSizeGivesTheSameHeightAt96And120Dpi) {
    Attach(SS_LEFT, u"x");
    struct Case {
        int points;
        LONG height;
    };
    for (int dpi : {96, 120}) {
        DisplayDevice::SetResolutionForTesting(dpi, dpi);
        // The expected heights are points times 96 / 72, rounded and negated (10 pt gives 13.33,
        // so -13; 14 pt gives 18.67, so -19), and the same values are expected at 120 dpi.
        for (const Case c : {Case{10, -13}, Case{12, -16}, Case{14, -19}}) {
            label.SetPointSize(c.points);
            EXPECT_EQ(label.GetFontDescription().lfHeight, c.height)
                << c.points << " pt at " << dpi << " dpi";
            EXPECT_EQ(label.GetFontDescription().lfWidth, 0);
        }
    }
    DisplayDevice::SetResolutionForTesting(0, 0);
}

TEST_F(LumStaticTest, TransparentTextStandsOnTheSkin) {
    Attach(SS_LEFT, u"MMMM");
    // More than 20 red pixels shows the text was drawn without a background of its own.
    EXPECT_GT(CountColour(kInk), 20);
    // Where there is no text the parent's skin shows, untouched.
    EXPECT_EQ(LabelPixel(159, 39), SkinColour(kLabelRect.left + 159, kLabelRect.top + 39));
}

TEST_F(LumStaticTest, RedrawLeavesNoOldTextBehind) {
    Attach(SS_LEFT, u"MMMMMMMM");
    ASSERT_FALSE(Ink().Empty());
    label.SetCaption(u"");
    EXPECT_TRUE(Ink().Empty());
    // Two narrow letters end before x 30, whereas eight M's reach farther, so any stale pixels
    // from the old text would push the box past that limit.
    label.SetCaption(u"ii");
    const InkBox narrow = Ink();
    EXPECT_LT(narrow.right, 30);
}

TEST_F(LumStaticTest, OpaqueModeFillsWithDefaultOrOwnColour) {
    Attach(SS_LEFT, u"MM");
    label.SetTransparentMode(false);
    // The extended transparent style stays set in opaque mode; the opaque look comes from the
    // label painting its own fill.
    EXPECT_TRUE(label.GetExStyle() & WS_EX_TRANSPARENT);
    // With no fill of its own, the opaque label paints the system button-face colour.
    EXPECT_EQ(LabelPixel(159, 39), GetSysColor(COLOR_BTNFACE));
    label.SetFill(RGB(0, 0, 120));
    EXPECT_EQ(LabelPixel(159, 39), RGB(0, 0, 120));
    EXPECT_EQ(LabelPixel(0, 0), RGB(0, 0, 120));
    EXPECT_GT(CountColour(kInk), 10);
    // Back to transparent: the fill is gone, the skin shows.
    label.SetTransparentMode(true);
    EXPECT_EQ(LabelPixel(159, 39), SkinColour(kLabelRect.left + 159, kLabelRect.top + 39));
}

TEST_F(LumStaticTest, SystemColourChangeRebuildsTheDefaultFill) {
    Attach(SS_LEFT, u"");
    label.SetTransparentMode(false);
    gui_test::DesktopColours colours;
    colours.Set({{COLOR_BTNFACE, RGB(10, 200, 30)}});
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    ASSERT_EQ(face, RGB(10, 200, 30));
    // The desktop tells every window of the change; the label answers with a new default fill.
    gui_test::RunPendingMessages();
    label.SendMessage(WM_SYSCOLORCHANGE);
    // The caption is empty, so (5, 5) shows only the fill, which must now be the new button-face
    // colour.
    EXPECT_EQ(LabelPixel(5, 5), face);
}

struct LayoutCase {
    const char* name;
    DWORD style;
    std::u16string_view text;
    // Expected position of the ink in the 160 x 40 label.
    bool nearLeft, nearRight, centredH, centredV, twoLines;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class LabelLayoutFlags : public LumStaticTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LabelLayoutFlags, PlaceTheText) {
    const auto& c = GetParam();
    Attach(c.style, c.text);
    const InkBox ink = Ink();
    ASSERT_FALSE(ink.Empty());
    // Slacks are the distances from the ink to each label edge: ink spanning x 10 to 150 gives 10
    // on the left and 10 on the right.
    const int slackLeft = ink.left;
    const int slackRight = 160 - ink.right;
    const int slackTop = ink.top;
    const int slackBottom = 40 - ink.bottom;
    if (c.nearLeft) {
        EXPECT_LE(slackLeft, 3);
    }
    if (c.nearRight) {
        EXPECT_LE(slackRight, 3);
    }
    if (c.centredH) {
        EXPECT_LE(std::abs(slackLeft - slackRight), 4) << slackLeft << " " << slackRight;
    }
    if (c.centredV) {
        EXPECT_LE(std::abs(slackTop - slackBottom), 6) << slackTop << " " << slackBottom;
    } else {
        // A label not centred vertically must have its text near the top.
        EXPECT_LE(slackTop, 6);
    }
    if (c.twoLines) {
        // With the 16-pixel font, more than 22 pixels of ink height means two lines and less than
        // 20 means one.
        EXPECT_GT(ink.bottom - ink.top, 22);
    } else {
        EXPECT_LT(ink.bottom - ink.top, 20);
    }
}

// SS_CENTERIMAGE centres a single line both ways, but with a line break it is expected only to
// centre horizontally, with the text at the top.
INSTANTIATE_TEST_SUITE_P(
    Styles, LabelLayoutFlags,
    ::testing::Values(
        LayoutCase{"Left", SS_LEFT, u"HEH", true, false, false, false, false},
        LayoutCase{"Centre", SS_CENTER, u"HEH", false, false, true, false, false},
        LayoutCase{"Right", SS_RIGHT, u"HEH", false, true, false, false, false},
        LayoutCase{"LeftNoWrapKeepsOneLine", SS_LEFTNOWORDWRAP, u"HEHEH HEHEH HEHEH HEHEH", true, false,
                   false, false, false},
        LayoutCase{"LeftWraps", SS_LEFT, u"HEHEH HEHEH HEHEH HEHEH", true, false, false, false, true},
        LayoutCase{"CentreImageOneLine", SS_CENTERIMAGE, u"HEH", false, false, true, true, false},
        LayoutCase{"CentreImageWithLineBreak", SS_CENTERIMAGE, u"HEH\r\nHEH", false, false, true, false,
                   true},
        LayoutCase{"TabsExpand", SS_LEFT, u"H\tH", true, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LumStaticTest, TabExpansionWidensTheText) {
    Attach(SS_LEFT, u"H\tH");
    const InkBox tabbed = Ink();
    label.SetCaption(u"HH");
    const InkBox plain = Ink();
    // The tab must widen the run by more than 10 pixels over the same two letters without it.
    EXPECT_GT(tabbed.right - tabbed.left, plain.right - plain.left + 10);
}

TEST_F(LumStaticTest, GradientBandsFillTheLabel) {
    struct Case {
        RECT rect;
        std::size_t bands;
    };
    // A 40-pixel-wide label yields 40 bands and a 190-pixel-wide one yields 100, as counted by
    // LabelLayout::GradientBands for each size.
    for (const Case c : {Case{{10, 10, 50, 30}, 40}, Case{{0, 10, 190, 20}, 100}}) {
        TestLabel gradient;
        ASSERT_TRUE(gradient.Attach(parent, c.rect, WS_CHILD | WS_VISIBLE, u""));
        // The third argument turns the two-colour fill into a gradient between the colours.
        gradient.SetTransparentMode(false).SetFill(RGB(0, 0, 0), RGB(250, 120, 60), true);
        const auto expected = LabelLayout::GradientBands(
            {0, 0, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top}, RGB(0, 0, 0), RGB(250, 120, 60));
        ASSERT_EQ(expected.size(), c.bands);
        const gui_test::Picture shot = Grab(parent);
        for (const auto& band : expected) {
            for (int x = band.rect.left; x < band.rect.right; ++x) {
                // Only the first and last rows are sampled, enough to show that each band fills
                // the label's full height at its columns.
                for (int y : {0, int(c.rect.bottom - c.rect.top - 1)}) {
                    ASSERT_EQ(PixelAt(shot, c.rect.left + x, c.rect.top + y), band.colour)
                        << "x " << x << " y " << y;
                }
            }
        }
        // Each case's label is destroyed before the next is made, since the two rects overlap on
        // the parent.
        gradient.DestroyWindow();
    }
}

TEST_F(LumStaticTest, TextBlinkVanishesIntoTheFill) {
    Attach(SS_LEFT, u"MMMM");
    label.SetTransparentMode(false).SetFill(RGB(0, 0, 120)).SetCaptionBlink(true);
    EXPECT_TRUE(label.IsTimerRunning(CLumStatic::kBlinkTimer));
    // Starting to blink paints nothing by itself; the phase shows at the label's next paint.
    label.Invalidate(TRUE);
    const bool visibleByPhase[] = {false, true, false, true};
    for (bool visible : visibleByPhase) {
        EXPECT_EQ(CountColour(kInk) > 10, visible) << "phase " << label.GetBlinkPhase();
        label.SendMessage(WM_TIMER, CLumStatic::kBlinkTimer);
    }
    label.SetCaptionBlink(false);
    EXPECT_FALSE(label.IsTimerRunning(CLumStatic::kBlinkTimer));
    EXPECT_EQ(label.GetBlinkKind(), BlinkKind::None);
    // Once blinking stops, setting the caption again repaints the text.
    label.SetCaption(u"MMMM");
    EXPECT_GT(CountColour(kInk), 10);
}

TEST_F(LumStaticTest, TextBlinkWithoutFillShowsBlackInTheOffPhase) {
    Attach(SS_LEFT, u"MMMM");
    label.SetCaptionBlink(true);
    label.SetCaption(u"MMMM");
    // Without a fill, the off phase paints the text black instead of hiding it.
    EXPECT_EQ(CountColour(kInk), 0);
    EXPECT_GT(CountColour(RGB(0, 0, 0)), 20);
    label.SendMessage(WM_TIMER, CLumStatic::kBlinkTimer);
    EXPECT_GT(CountColour(kInk), 20);
}

TEST_F(LumStaticTest, FillBlinkRunsTheTimerButLeavesTheText) {
    Attach(SS_LEFT, u"MMMM");
    label.SetFillBlink(true);
    EXPECT_TRUE(label.IsTimerRunning(CLumStatic::kBlinkTimer));
    EXPECT_EQ(label.GetBlinkKind(), BlinkKind::Background);
    EXPECT_GT(CountColour(kInk), 20);
    label.SetFillBlink(false);
    EXPECT_FALSE(label.IsTimerRunning(CLumStatic::kBlinkTimer));
    EXPECT_EQ(label.GetBlinkKind(), BlinkKind::Background); // only SetCaptionBlink clears the kind
}

TEST_F(LumStaticTest, EmbossDrawsASecondTextOnePixelAway) {
    Attach(SS_CENTERIMAGE, u"HEH");
    label.SetTransparentMode(false).SetFill(RGB(255, 255, 255));
    const InkBox plain = Ink(RGB(255, 255, 255));
    // Mode 0 adds a second copy one pixel up and to the left, so the box grows only at its left
    // and top edges; mode 1 grows it at the right and bottom.
    label.SetEmbossColor(RGB(0, 0, 255)).SetEmbossed(true, 0);
    const InkBox upLeft = Ink(RGB(255, 255, 255));
    EXPECT_EQ(upLeft.left, plain.left - 1);
    EXPECT_EQ(upLeft.top, plain.top - 1);
    EXPECT_EQ(upLeft.right, plain.right);
    EXPECT_GT(CountColour(RGB(0, 0, 255)), 10);
    label.SetEmbossed(true, 1);
    const InkBox downRight = Ink(RGB(255, 255, 255));
    EXPECT_EQ(downRight.left, plain.left);
    EXPECT_EQ(downRight.right, plain.right + 1);
    EXPECT_EQ(downRight.bottom, plain.bottom + 1);
}

TEST_F(LumStaticTest, RotatedTextTurnsAboutTheCentre) {
    const RECT square{40, 0, 100, 60};
    Attach(SS_LEFT, u"HEHEH", square);
    // Turning 90 degrees about the centre makes the run taller than it is wide and passes it
    // through row 30 of the 60-pixel square.
    label.SetTextAngle(90, true);
    const InkBox ink = Ink(std::nullopt, square);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
    // Centre-baseline at the label's centre: the run spans the middle row.
    EXPECT_LT(ink.top, 30);
    EXPECT_GT(ink.bottom, 30);
}

struct ClickCase {
    const char* name;
    int link; // 0 none, 1 web, 2 mailto
    DWORD notifyParent;
    std::u16string_view text;
    std::u16string_view target;
    std::vector<std::string> opened; // empty: nothing opened
    bool notified;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.name;
}

class LabelClick : public LumStaticTest, public ::testing::WithParamInterface<ClickCase> {};

// The texts are addresses the desktop hands on as they are (a path after the host, no spaces).
TEST_P(LabelClick, OpensOrNotifies) {
    const auto& c = GetParam();
    gui_test::FakeOpener opener;
    Attach(SS_LEFT, c.text);
    if (c.link == 1) {
        label.SetWebLink(true, c.notifyParent);
    } else if (c.link == 2) {
        label.SetMailtoLink(true, c.notifyParent);
    }
    label.SetLinkTarget(c.target);
    // SS_NOTIFY is expected exactly when a link kind is set.
    EXPECT_EQ((label.GetStyle() & SS_NOTIFY) != 0, c.link != 0);
    // The click lands at (3, 3), at the start of the left-aligned text.
    label.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKEPOINTLPARAM(3, 3));
    if (c.opened.empty()) {
        // The desktop starts its handler in its own time (under Wine, a second or so).
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_FALSE(opener.AnyCall());
    } else {
        auto expected = c.opened;
        // The opener reports the opened address followed by the "--end--" marker, so the expected
        // list carries it too.
        expected.push_back("--end--");
        EXPECT_EQ(opener.WaitForCall(), expected);
    }
    // Only a non-zero notifyParent value makes the label notify its parent, and in those cases
    // nothing is opened.
    ASSERT_EQ(parent.Count(WM_NOTIFY), c.notified ? 1 : 0);
    // (Windows' own static control also tells its parent of the click, as a command.)
    for (const Received& r : parent.received) {
        if (r.message == WM_NOTIFY) {
            EXPECT_EQ(r.wParam, kLabelId);
            EXPECT_EQ(r.notifyCode, 0x8200u);
        }
    }
}

// The mailto case ignores the target and opens the text with "mailto:" in front; a non-zero notify
// value (1 or 7) replaces opening with a notification.
INSTANTIATE_TEST_SUITE_P(
    Links, LabelClick,
    ::testing::Values(
        ClickCase{"WebOpensTheText", 1, 0, u"http://192.168.0.9/setup", u"", {"http://192.168.0.9/setup"}, false},
        ClickCase{"WebOpensTheTarget", 1, 0, u"Office Adapter", u"http://192.168.0.7/index.html",
                  {"http://192.168.0.7/index.html"}, false},
        ClickCase{"MailtoOpensMailtoText", 2, 0, u"admin@example.com", u"http://ignored",
                  {"mailto:admin@example.com"}, false},
        ClickCase{"NotifyParentOpensNothing", 1, 1, u"Office Adapter", u"http://x", {}, true},
        ClickCase{"MailtoNotifyOpensNothing", 2, 7, u"Office Adapter", u"", {}, true},
        ClickCase{"NoLinkDoesNothing", 0, 0, u"Office Adapter", u"http://x", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LumStaticTest, LinkOffRemovesTheNotifyStyle) {
    Attach(SS_LEFT, u"x");
    label.SetWebLink(true);
    EXPECT_TRUE(label.GetStyle() & SS_NOTIFY);
    label.SetWebLink(false);
    EXPECT_FALSE(label.GetStyle() & SS_NOTIFY);
    // Turning the link off clears the link kind as well as the style, unlike turning fill blink
    // off, which keeps the blink kind.
    EXPECT_EQ(label.GetLinkKind(), LinkKind::None);
}

TEST_F(LumStaticTest, PointerCursorAnswersSetCursor) {
    Attach(SS_LEFT, u"x");
    const auto setCursor = [&] {
        return label.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(label.m_hWnd),
                                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    };
    // With no pointer cursor loaded, the label leaves WM_SETCURSOR to default handling and returns
    // false; once one is loaded it answers itself, and a null handle returns it to the default.
    EXPECT_FALSE(setCursor());
    label.LoadPointerCursor(138);
    EXPECT_TRUE(setCursor());
    label.SetPointerCursorHandle(nullptr);
    EXPECT_FALSE(setCursor());
}

TEST_F(LumStaticTest, SunkenEdgeAndBorderToggleTheirStyles) {
    Attach(SS_LEFT, u"x");
    label.SetSunkenEdge(true).SetBorderLine(true);
    // The sunken edge corresponds to WS_EX_STATICEDGE and the border line to WS_BORDER, and each
    // turns off independently.
    EXPECT_TRUE(label.GetExStyle() & WS_EX_STATICEDGE);
    EXPECT_TRUE(label.GetStyle() & WS_BORDER);
    label.SetSunkenEdge(false).SetBorderLine(false);
    EXPECT_FALSE(label.GetExStyle() & WS_EX_STATICEDGE);
    EXPECT_FALSE(label.GetStyle() & WS_BORDER);
}

} // namespace
