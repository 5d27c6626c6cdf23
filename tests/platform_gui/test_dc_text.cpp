// Fonts from logical descriptions and text drawing: TextOut, DrawText's flags, measuring,
// backgrounds and rotation.

#include "DcTestSupport.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/qt/FontMapper.h"
#include "platform/gdi/TextCapture.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using dctest::InkBox;
using dctest::OffscreenDC;
using dctest::Opaque;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);

// Builds a sans-serif description that sets only height, weight and the FF_SWISS family, so the
// face comes from the family mapping. A negative height asks for the character (em) height and a
// positive one for the cell height, as DcFontHeight checks.
LOGFONT SwissFont(LONG height, LONG weight = FW_NORMAL) {
    LOGFONT logFont;
    logFont.lfHeight = height;
    logFont.lfWeight = weight;
    logFont.lfPitchAndFamily = FF_SWISS;
    return logFont;
}

// What the drawing code measures lines with: the cell (ascent + descent) of the font as resolved.
struct TextMetrics {
    int height = 0; // ascent + descent: the line height of DrawText
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0; // cell height minus em size
    int averageCharWidth = 0;
};

// Measures the font as Qt resolved it, not as it was described. QFont::pixelSize() is -1 for a
// point-sized font, so the inner max treats that as 0. Example: ascent 15, descent 4 and pixel
// size 16 give height 19 and internal leading 3.
TextMetrics MetricsOf(const CFont& font) {
    const QFont qtFont = *font.qfont();
    const QFontMetrics qtMetrics(qtFont);
    TextMetrics metrics;
    metrics.ascent = qtMetrics.ascent();
    metrics.descent = qtMetrics.descent();
    metrics.height = metrics.ascent + metrics.descent;
    metrics.internalLeading = std::max(0, metrics.height - std::max(0, qtFont.pixelSize()));
    metrics.averageCharWidth = qtMetrics.averageCharWidth();
    return metrics;
}

// A failed creation is recorded as a test failure, but the default font is still measured, so the
// caller's checks run on whatever comes back.
TextMetrics MetricsOf(const LOGFONT& logFont) {
    CFont font;
    EXPECT_TRUE(font.CreateFontIndirect(&logFont));
    return MetricsOf(font);
}

// --- Fonts --------------------------------------------------------------------------------------

struct HeightCase {
    // Each case checks either em or cell; -1 in a field turns its check off through the "> 0"
    // tests in the test body.
    LONG height;
    int em;   // character height: cell minus internal leading
    int cell; // ascent + descent; -1: just above em
};

class DcFontHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(DcFontHeight, PositiveIsCellNegativeIsCharacterHeight) {
    const HeightCase c = GetParam();
    const TextMetrics metrics = MetricsOf(SwissFont(c.height));
    // Negative height: the em (cell minus internal leading) must equal the requested size, e.g.
    // -16 gives em 16, and the cell must be strictly taller.
    if (c.em > 0) {
        EXPECT_EQ(metrics.height - metrics.internalLeading, c.em);
        EXPECT_GT(metrics.height, c.em);
    }
    // Positive height: rounding may leave the cell one pixel short, so 16 may resolve to 15 or 16.
    // The em must then be smaller than the requested cell.
    if (c.cell > 0) {
        EXPECT_LE(metrics.height, c.cell);
        EXPECT_GE(metrics.height, c.cell - 1);
        EXPECT_LT(metrics.height - metrics.internalLeading, c.cell);
    }
    EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
}

// Three character heights and three cell heights, so both branches of the test run.
INSTANTIATE_TEST_SUITE_P(Heights, DcFontHeight,
                         ::testing::Values(HeightCase{-13, 13, -1}, HeightCase{-16, 16, -1},
                                           HeightCase{-19, 19, -1}, HeightCase{16, -1, 16},
                                           HeightCase{13, -1, 13}, HeightCase{29, -1, 29}));

// +16 fixes the whole cell at 16 pixels while -16 fixes only the em, so the -16 font is larger in
// both measures.
TEST(DcFont, PlusAndMinusSixteenGiveDifferentSizes) {
    const TextMetrics cell = MetricsOf(SwissFont(16));
    const TextMetrics character = MetricsOf(SwissFont(-16));
    EXPECT_LT(cell.height - cell.internalLeading, character.height - character.internalLeading);
    EXPECT_LT(cell.height, character.height);
}

// Family matching can only land on an installed family, so the check is skipped when Liberation
// Sans is missing.
TEST(DcFont, EmptySwissFacePrefersTheArialMetricFace) {
    if (!QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"))) {
        GTEST_SKIP() << "Liberation Sans is not installed";
    }
    CFont font;
    const LOGFONT logFont = SwissFont(16, FW_BOLD);
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    // QFontInfo reports the family actually matched, not the one that was requested.
    EXPECT_EQ(QFontInfo(*font.qfont()).family(), QStringLiteral("Liberation Sans"));
    // The dialogs' logical face means the same sans-serif.
    LOGFONT dialog = SwissFont(-12);
    // The dialog face is checked through FontMapper::FamilyFor alone, without creating a font.
    std::u16string_view(u"MS Shell Dlg").copy(dialog.lfFaceName, LF_FACESIZE - 1);
    EXPECT_EQ(FontMapper::FamilyFor(dialog), QStringLiteral("Liberation Sans"));
}

TEST(DcFont, DescriptionComesBackAsGivenAndStyleBitsReachTheFont) {
    LOGFONT logFont = SwissFont(-14, FW_BOLD);
    logFont.lfItalic = 1;
    logFont.lfUnderline = 1;
    logFont.lfStrikeOut = 1;
    logFont.lfEscapement = 450;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    LOGFONT back;
    // GetLogFont returns the number of bytes it wrote, which is the whole structure.
    EXPECT_EQ(font.GetLogFont(&back), static_cast<int>(sizeof(LOGFONT)));
    EXPECT_EQ(back.lfHeight, -14);
    EXPECT_EQ(back.lfEscapement, 450);
    EXPECT_EQ(back.lfPitchAndFamily, FF_SWISS);
    const QFont& qfont = *font.qfont();
    EXPECT_EQ(qfont.weight(), QFont::Bold);
    EXPECT_TRUE(qfont.italic());
    EXPECT_TRUE(qfont.underline());
    EXPECT_TRUE(qfont.strikeOut());
    // A CFont is created once: a second CreateFontIndirect on the same object fails.
    EXPECT_FALSE(font.CreateFontIndirect(&logFont)) << "a font is made once";
}

TEST(DcFont, BoldTextIsWiderThanRegular) {
    CFont regular;
    CFont bold;
    const LOGFONT regularFont = SwissFont(-16);
    const LOGFONT boldFont = SwissFont(-16, FW_BOLD);
    regular.CreateFontIndirect(&regularFont);
    bold.CreateFontIndirect(&boldFont);
    // Measuring needs only a selected font, so a memory context compatible with the screen is
    // enough and no surface is drawn.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&regular);
    const SIZE narrow = dc.GetTextExtent(u"Wireless powerline devices");
    dc.SelectObject(&bold);
    const SIZE wide = dc.GetTextExtent(u"Wireless powerline devices");
    EXPECT_GT(wide.cx, narrow.cx);
}

TEST(DcFont, PointFontFollowsTheContextsResolution) {
    CFont atDisplay;
    // 100 is in tenths of a point, i.e. 10 pt. At 96 pixels per inch that is 10 × 96 / 72 ≈ 13.3
    // pixels, stored as character height -13.
    ASSERT_TRUE(atDisplay.CreatePointFont(100, u"Arial"));
    LOGFONT logFont;
    atDisplay.GetLogFont(&logFont);
    EXPECT_EQ(logFont.lfHeight, -13);
    EXPECT_EQ(std::u16string(logFont.lfFaceName), u"Arial");
}

TEST(DcFont, SystemFontIsAStockSansSerif) {
    CFont* system = CFont::FromStock(DEFAULT_GUI_FONT);
    ASSERT_NE(system, nullptr);
    // Both stock ids hand back one shared object, so the pointers compare equal.
    EXPECT_EQ(system, CFont::FromStock(SYSTEM_FONT));
    LOGFONT logFont;
    ASSERT_GT(system->GetLogFont(&logFont), 0);
    EXPECT_EQ(logFont.lfHeight, -11);
    EXPECT_NE(logFont.lfFaceName[0], u'\0') << "the stock font names its face";
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    EXPECT_EQ(dc.GetCurrentFont(), system) << "a new context starts with the system font";
}

// --- TextOut ------------------------------------------------------------------------------------

class DcTextFixture : public ::testing::Test {
protected:
    // Every fixture test starts from a white 200×80 surface with a -16 sans-serif font selected.
    // The background is transparent, so TextOut paints glyphs only. The metrics are taken from the
    // font the context actually draws with.
    DcTextFixture() : m_surface(200, 80, kWhite) {
        const LOGFONT logFont = SwissFont(-16);
        m_font.CreateFontIndirect(&logFont);
        m_surface.dc.SelectObject(&m_font);
        m_surface.dc.SetBkMode(TRANSPARENT);
        m_metrics = MetricsOf(m_font);
    }

    CDC& dc() { return m_surface.dc; }
    // Bounding box of everything drawn, with opaque white counted as background, so Clear() must
    // run before each new drawing that is measured.
    QRect Ink() const { return InkBox(m_surface.Pixels(), Opaque(kWhite)); }
    void Clear() { Fill(kWhite); }
    // Covers exactly the surface's 200×80, erasing all earlier ink.
    void Fill(COLORREF color) { m_surface.dc.FillSolidRect(0, 0, 200, 80, color); }

    OffscreenDC m_surface;
    CFont m_font;
    TextMetrics m_metrics;
};

TEST_F(DcTextFixture, TextColourAndTransparentBackground) {
    dc().SetTextColor(kRed);
    dc().TextOut(10, 10, u"HHH");
    const QRect ink = Ink();
    ASSERT_FALSE(ink.isEmpty());
    // Antialiased edges blend toward white, so a pixel of exactly full red can only come from a
    // stem. The scan runs along the ink's middle row.
    bool sawFullRed = false;
    for (int x = ink.left(); x <= ink.right(); ++x) {
        sawFullRed = sawFullRed || m_surface.At(x, ink.center().y()) == Opaque(kRed);
    }
    EXPECT_TRUE(sawFullRed) << "the stems take the text colour";
    // With the default TA_TOP alignment the reference point is the top of the cell, so capitals
    // lie between y 10 and 10 + ascent.
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.bottom(), 10 + m_metrics.ascent);
}

TEST_F(DcTextFixture, OpaqueBackgroundFillsTheTextCell) {
    Fill(kYellow);
    dc().SetBkMode(OPAQUE);
    // In opaque mode the whole text cell is painted in the background colour, here white, over the
    // yellow fill.
    dc().TextOut(10, 10, u"a b");
    const SIZE extent = dc().GetTextExtent(u"a b");
    EXPECT_EQ(m_surface.At(10, 10), Opaque(kWhite));
    // The cell's size is the GetTextExtent box: its far corner is white, while the pixels just
    // right of it and just left of it stay yellow.
    EXPECT_EQ(m_surface.At(10 + extent.cx - 1, 10 + extent.cy - 1), Opaque(kWhite));
    EXPECT_EQ(m_surface.At(10 + extent.cx, 10), Opaque(kYellow));
    EXPECT_EQ(m_surface.At(9, 10), Opaque(kYellow));
}

// The words read back from drawing, in the menu convention whatever the call: DrawText's '&'
// prefixes stay as they are, literal text gets its '&' doubled; measuring records nothing.
TEST_F(DcTextFixture, ACaptureRecordsTheWordsDrawnInTheMenuConvention) {
    CFont bold;
    const LOGFONT boldFont = SwissFont(-16, FW_BOLD);
    bold.CreateFontIndirect(&boldFont);
    RECT room{0, 0, 200, 40};
    std::vector<CapturedText> outerRuns;
    {
        // Captures nest: while the inner capture lives it takes the runs, so the outer one sees
        // only the runs drawn before and after it.
        const TextCapture outer;
        dc().TextOut(0, 0, u"before");
        {
            const TextCapture capture;
            RECT measured = room;
            dc().DrawText(u"measured only", &measured, DT_CALCRECT);
            dc().DrawText(u"&Open", &room, DT_SINGLELINE);
            // A run identical to the one just recorded is not recorded again, so the expected list
            // holds "&Open" once.
            dc().DrawText(u"&Open", &room, DT_SINGLELINE); // embossed: the same words twice
            dc().DrawText(u"R&D", &room, DT_SINGLELINE | DT_NOPREFIX);
            dc().SelectObject(&bold);
            dc().TextOut(0, 0, u"A&B");
            dc().SelectObject(&m_font);
            // An empty string draws nothing and adds no run.
            dc().DrawText(u"", &room, DT_SINGLELINE);
            // Literal text from DT_NOPREFIX and from TextOut is stored with "&" doubled. The bold
            // flag follows the font selected when the run was drawn.
            const std::vector<CapturedText> expected{{u"&Open", false}, {u"R&&D", false}, {u"A&&B", true}};
            ASSERT_EQ(capture.Runs().size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(capture.Runs()[i].text, expected[i].text) << i;
                EXPECT_EQ(capture.Runs()[i].bold, expected[i].bold) << i;
            }
        }
        dc().TextOut(0, 0, u"after");
        outerRuns = outer.Runs();
    }
    ASSERT_EQ(outerRuns.size(), 2u) << "the inner capture took what was drawn while it lived";
    EXPECT_EQ(outerRuns[0].text, u"before");
    EXPECT_EQ(outerRuns[1].text, u"after");
}

TEST_F(DcTextFixture, CentreBaselineAlignmentPlacesTheReferencePoint) {
    // SetTextAlign returns the previous alignment, which for a new context is left/top.
    EXPECT_EQ(dc().SetTextAlign(TA_CENTER | TA_BASELINE), TA_LEFT | TA_TOP);
    dc().TextOut(100, 40, u"HHHH");
    const QRect ink = Ink();
    EXPECT_NEAR(ink.center().x(), 100, 2);
    // The reference point is the baseline, so the bottom row of the capitals is y 39, one above
    // it.
    EXPECT_EQ(ink.bottom(), 39) << "a capital stands on the baseline";
    Clear();
    dc().SetTextAlign(TA_RIGHT | TA_TOP);
    dc().TextOut(100, 40, u"HHHH");
    // With TA_RIGHT the reference x is the right end of the extent, so the last ink column is near
    // 99.
    EXPECT_NEAR(Ink().right(), 99, 2);
    EXPECT_GE(Ink().top(), 40);
}

TEST_F(DcTextFixture, EscapementRotatesCounterClockwise) {
    // Measured with the flat font; the rotated run's length is compared with it below.
    const SIZE extent = dc().GetTextExtent(u"HHHHHH");
    dc().TextOut(60, 70, u"HHHHHH");
    const QRect flat = Ink();
    EXPECT_GT(flat.width(), flat.height());
    Clear();

    LOGFONT rotated = SwissFont(-16);
    // 900 is tenths of a degree, a quarter turn counter-clockwise, so the run goes upward from the
    // reference point.
    rotated.lfEscapement = 900;
    CFont upward;
    upward.CreateFontIndirect(&rotated);
    dc().SelectObject(&upward);
    dc().TextOut(60, 70, u"HHHHHH");
    const QRect turned = Ink();
    EXPECT_GT(turned.height(), turned.width());
    EXPECT_NEAR(turned.height(), flat.width(), 2);
    EXPECT_LE(turned.bottom(), 70) << "the run goes up from the reference point";
    // The run rises at most extent.cx above y 70, with one pixel of slack.
    EXPECT_GE(turned.top(), 70 - extent.cx - 1);
    EXPECT_GE(turned.left(), 60) << "the top of the letters faces left, so they lie right of x";
}

// --- DrawText -----------------------------------------------------------------------------------

struct AlignCase {
    const char* name;
    UINT format; // laid out in a rectangle from x 20 to 180
};

class DcDrawTextAlign : public DcTextFixture, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(DcDrawTextAlign, PlacesTheMeasuredTextInTheRectangle) {
    const std::u16string text = u"IP Address";
    const SIZE extent = dc().GetTextExtent(text);
    // Expected left edge from the measured width. Example: cx 80 centred in the 160-pixel width
    // gives 20 + 40 = 60; right-aligned it gives 180 - 80 = 100.
    int expectedLeft = 20;
    if (GetParam().format & DT_CENTER) {
        expectedLeft = 20 + (160 - extent.cx) / 2;
    } else if (GetParam().format & DT_RIGHT) {
        expectedLeft = 180 - extent.cx;
    }
    RECT rect{20, 10, 180, 70};
    dc().DrawText(text, &rect, GetParam().format);
    const QRect ink = Ink();
    // Glyphs sit inside their advance box give or take their side bearings.
    EXPECT_NEAR(ink.left(), expectedLeft, 2);
    EXPECT_NEAR(ink.right() + 1, expectedLeft + extent.cx, 2);
    EXPECT_GE(ink.top(), 10);
    // One line fits, so ink stays within the first line's height below the top.
    EXPECT_LT(ink.bottom(), 10 + m_metrics.height);
}

INSTANTIATE_TEST_SUITE_P(Horizontal, DcDrawTextAlign,
                         ::testing::Values(AlignCase{"Left", DT_LEFT | DT_WORDBREAK},
                                           AlignCase{"Centre", DT_CENTER | DT_WORDBREAK},
                                           AlignCase{"Right", DT_RIGHT | DT_WORDBREAK},
                                           AlignCase{"CentreSingleLine", DT_CENTER | DT_SINGLELINE}),
                         [](const ::testing::TestParamInfo<AlignCase>& info) {
                             // The case name becomes the test name, so failures read as Left,
                             // Centre and so on.
                             return std::string(info.param.name);
                         });

TEST_F(DcTextFixture, VerticalCentreAppliesToASingleLineOnly) {
    RECT rect{10, 0, 190, 80};
    dc().DrawText(u"Connect", &rect, DT_SINGLELINE);
    const int top = Ink().top();
    Clear();
    dc().DrawText(u"Connect", &rect, DT_SINGLELINE | DT_VCENTER);
    // Centring a single line moves it down by half the spare height. Example: line height 19 in 80
    // pixels gives (80 - 19) / 2 = 30.
    EXPECT_NEAR(Ink().top() - top, (80 - m_metrics.height) / 2, 1);
    Clear();
    dc().DrawText(u"Connect", &rect, DT_VCENTER | DT_WORDBREAK);
    EXPECT_EQ(Ink().top(), top) << "several-line layout ignores DT_VCENTER";
}

TEST_F(DcTextFixture, WordBreakWrapsIntoSeveralLines) {
    const std::u16string text = u"Wireless powerline devices in your local network:";
    RECT narrow{10, 0, 110, 80};
    // DrawText returns the laid-out text height: a whole number of line heights, here at least
    // three lines at width 100.
    const int height = dc().DrawText(text, &narrow, DT_LEFT | DT_WORDBREAK);
    EXPECT_GE(height, 3 * m_metrics.height);
    EXPECT_EQ(height % m_metrics.height, 0);
    const QRect ink = Ink();
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.right(), 109);
    EXPECT_GT(ink.height(), 2 * m_metrics.height);
    Clear();

    RECT oneLine{10, 0, 110, 80};
    // Without DT_WORDBREAK the text stays on one line of one line height, clipped at the
    // rectangle's exclusive right edge 110.
    EXPECT_EQ(dc().DrawText(text, &oneLine, DT_LEFT), m_metrics.height);
    EXPECT_LE(Ink().right(), 109) << "text is clipped to its rectangle";
    EXPECT_LT(Ink().height(), m_metrics.height + 1);
}

TEST_F(DcTextFixture, CalcRectMeasuresWithoutDrawing) {
    const std::u16string text = u"MAC Address";
    // A 1×1 rectangle: DT_CALCRECT keeps left and top and replaces right and bottom with the
    // measured size, giving (5, 7, 5 + cx, 7 + line height).
    RECT single{5, 7, 6, 8};
    const int height = dc().DrawText(text, &single, DT_SINGLELINE | DT_CALCRECT);
    const SIZE extent = dc().GetTextExtent(text);
    EXPECT_EQ(single, (RECT{5, 7, 5 + extent.cx, 7 + m_metrics.height}));
    EXPECT_EQ(height, m_metrics.height);

    RECT wrapped{0, 0, 60, 0};
    // With a fixed width and a zero bottom, measuring grows the bottom to hold the wrapped lines
    // and never widens past 60.
    dc().DrawText(u"one two three four", &wrapped, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_LE(wrapped.right, 60);
    EXPECT_GE(wrapped.bottom, 2 * m_metrics.height);
    EXPECT_TRUE(Ink().isEmpty());
}

TEST_F(DcTextFixture, PrefixCharactersUnlessNoPrefix) {
    RECT rect{0, 0, 200, 40};
    RECT measured = rect;
    dc().DrawText(u"A&&B", &measured, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    const int literal = measured.right;
    measured = rect;
    dc().DrawText(u"A&&B", &measured, DT_SINGLELINE | DT_CALCRECT);
    // With prefixes on, "&&" shows one ampersand, so "A&&B" measures narrower than when both
    // ampersands are drawn literally.
    EXPECT_LT(measured.right, literal) << "\"&&\" shows a single ampersand";
    dc().DrawText(u"A&B", &rect, DT_SINGLELINE | DT_NOPREFIX);
    const int withAmpersand = Ink().width();
    Clear();
    dc().DrawText(u"A&B", &rect, DT_SINGLELINE);
    // With prefixes on, the single "&" is not drawn, so the ink is narrower than the literal
    // "A&B".
    EXPECT_LT(Ink().width(), withAmpersand);
}

TEST_F(DcTextFixture, ExpandTabsMovesTextToATabStop) {
    RECT rect{0, 0, 200, 40};
    dc().DrawText(u"a\tb", &rect, DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
    const int expanded = Ink().right();
    Clear();
    dc().DrawText(u"a b", &rect, DT_SINGLELINE | DT_NOPREFIX);
    // The tab jumps to a tab stop, so "b" lands more than two average character widths beyond
    // where a space would put it.
    EXPECT_GT(expanded, Ink().right() + 2 * m_metrics.averageCharWidth);
}

TEST_F(DcTextFixture, OffScreenTextFollowsTheViewportOrigin) {
    // Logical x 0 maps to device x 100, so the text drawn at logical x 0 starts there, within two
    // pixels of side bearing.
    dc().SetViewportOrg(100, 0);
    RECT rect{0, 0, 80, 40};
    dc().DrawText(u"Open", &rect, DT_LEFT | DT_SINGLELINE);
    EXPECT_GE(Ink().left(), 100);
    EXPECT_LE(Ink().left(), 102);
}

} // namespace
