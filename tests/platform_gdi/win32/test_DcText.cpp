// Text over GDI: measured sizes, the pixels text leaves on a DIB (blended, alpha kept), fonts.

#include "Surface.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/SystemMetrics.h"

#include <gtest/gtest.h>

#include <string>

using namespace gditest;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Leaves the face name empty, so the font mapper chooses the face from the Swiss, variable-pitch
// family alone. A negative height asks for the character height, without internal leading.
LOGFONT SwissFont(LONG height, LONG weight = FW_NORMAL) {
    LOGFONT logFont{};
    logFont.lfHeight = height;
    logFont.lfWeight = weight;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    return logFont;
}

// Reads the face name of the font selected into dc. The buffer starts zeroed, so a failed call
// gives an empty string.
std::wstring FaceIn(CDC& dc) {
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc.GetSafeHdc(), LF_FACESIZE, face);
    return face;
}

} // namespace

class DcText : public ::testing::Test {
protected:
    // Creates the 13-pixel font that each test selects. An ASSERT failure here ends the test
    // before its body runs.
    void SetUp() override {
        const LOGFONT logFont = SwissFont(-13);
        ASSERT_TRUE(m_font.CreateFontIndirect(&logFont));
    }
    CFont m_font;
};

TEST_F(DcText, CalcRectMeasuresWithoutDrawingAndKeepsTheCorner) {
    Surface surface(200, 60, kWhite);
    surface.dc.SelectObject(&m_font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(surface.dc.GetSafeHdc(), &metrics);

    // The rectangle is empty and sits at (5,7). DT_CALCRECT must grow only right and bottom,
    // leaving the corner where the caller put it.
    RECT one{5, 7, 5, 7};
    const int height = surface.dc.DrawText(u"Connect", &one, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(height, metrics.tmHeight);
    EXPECT_EQ(one.left, 5);
    EXPECT_EQ(one.top, 7);
    EXPECT_EQ(one.bottom - one.top, metrics.tmHeight);
    EXPECT_EQ(one.right - one.left, surface.dc.GetTextExtent(u"Connect").cx);
    EXPECT_EQ(surface.dc.GetTextExtent(u"Connect").cy, metrics.tmHeight);
    // InkBox returns an all-zero RECT when no pixel differs from the background, so measuring left
    // the surface untouched.
    EXPECT_EQ(surface.InkBox(Opaque(kWhite)), (RECT{0, 0, 0, 0})) << "measuring draws nothing";

    RECT two{0, 0, 0, 0};
    // Without DT_SINGLELINE the newline splits the text into two lines. From top 0 that gives a
    // bottom of 2 x tmHeight.
    surface.dc.DrawText(u"one\ntwo", &two, DT_CALCRECT);
    EXPECT_EQ(two.bottom, 2 * metrics.tmHeight);

    // The rectangle starts non-empty to show that an empty string collapses it to its top-left
    // corner (3,4) and returns a height of 0.
    RECT none{3, 4, 100, 100};
    EXPECT_EQ(surface.dc.DrawText(u"", &none, DT_CALCRECT), 0);
    EXPECT_EQ(none, (RECT{3, 4, 3, 4})) << "no text has no size";
}

TEST_F(DcText, TextOnOpaquePixelsKeepsThemOpaque) {
    Surface surface(120, 30, kWhite);
    surface.dc.SelectObject(&m_font);
    surface.dc.SetBkMode(TRANSPARENT);
    surface.dc.SetTextColor(RGB(0, 0, 0));
    RECT box{0, 0, 120, 30};
    // DT_VCENTER only takes effect together with DT_SINGLELINE.
    surface.dc.DrawText(u"Quellmark", &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);

    const RECT ink = surface.InkBox(Opaque(kWhite));
    EXPECT_GT(ink.right - ink.left, 30) << "the text was drawn";
    // Counts pixels whose red is below 64 as dark. More than 20 of them shows the glyph bodies
    // were drawn, not just a few edge pixels.
    int dark = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 120; ++x) {
            const std::uint32_t pixel = surface.At(x, y);
            // ASSERT stops at the first pixel that loses alpha, instead of reporting all 3600
            // pixels.
            ASSERT_EQ(AlphaOf(pixel), 255) << x << "," << y << ": GDI text must not punch holes";
            dark += RedOf(pixel) < 64 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
}

TEST_F(DcText, TextOnTransparentPixelsIsBlendedByCoverage) {
    // A surface made without a colour starts as kTransparent everywhere, and pixels the text
    // misses must stay exactly that.
    Surface surface(120, 30);
    surface.dc.SelectObject(&m_font);
    surface.dc.SetBkMode(TRANSPARENT);
    surface.dc.SetTextColor(RGB(200, 0, 0));
    ASSERT_TRUE(surface.dc.TextOut(2, 2, u"Quellmark"));

    int covered = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 120; ++x) {
            const std::uint32_t pixel = surface.At(x, y);
            const int alpha = AlphaOf(pixel);
            if (alpha == 0) {
                ASSERT_EQ(pixel, kTransparent) << x << "," << y;
                continue;
            }
            ++covered;
            // Premultiplied: no channel above alpha, and the colour is the text's.
            EXPECT_LE(RedOf(pixel), alpha) << x << "," << y;
            EXPECT_EQ(GreenOf(pixel), 0) << x << "," << y;
            // Coverage shows up as alpha, and the channel is scaled by it. A pixel at alpha 128
            // should have red near 128 * 200 / 255 = 100, within 2.
            EXPECT_NEAR(RedOf(pixel), alpha * 200 / 255, 2) << x << "," << y;
        }
    }
    EXPECT_GT(covered, 20);
    // The text starts at (2,2), so the far corner (119,29) stays untouched.
    EXPECT_EQ(surface.At(119, 29), kTransparent) << "away from the text nothing changes";
}

TEST_F(DcText, OpaqueModeFillsTheCellOpaque) {
    Surface surface(100, 30);
    surface.dc.SelectObject(&m_font);
    // With OPAQUE mode and a white background, the whole text cell is filled, even on a
    // transparent surface.
    surface.dc.SetBkMode(OPAQUE);
    ::SetBkColor(surface.dc.GetSafeHdc(), kWhite);
    surface.dc.TextOut(0, 0, u"Exit");
    const SIZE cell = surface.dc.GetTextExtent(u"Exit");
    EXPECT_EQ(AlphaOf(surface.At(0, 0)), 255);
    // (0,0) and (cx-1, cy-1) are opposite corners of the cell. One pixel past the right edge must
    // still be transparent.
    EXPECT_EQ(AlphaOf(surface.At(cell.cx - 1, cell.cy - 1)), 255);
    EXPECT_EQ(surface.At(cell.cx + 2, 0), kTransparent);
}

// Any of these four faces passes for an empty Swiss face, so the test holds on each backend's font
// set. The font's own description keeps the empty name the caller gave.
TEST(Fonts, EmptySwissFaceGetsAFaceWithArialsMetrics) {
    Surface surface(4, 4);
    CFont font;
    const LOGFONT logFont = SwissFont(-12, FW_BOLD);
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    surface.dc.SelectObject(&font);
    const std::wstring face = FaceIn(surface.dc);
    EXPECT_FALSE(face.empty());
    EXPECT_TRUE(face == L"Arial" || face == L"Liberation Sans" || face == L"Tahoma" || face == L"Segoe UI") << face.c_str();

    LOGFONT back{};
    // GetLogFont returns the number of bytes written, which here is the whole LOGFONT.
    EXPECT_EQ(font.GetLogFont(&back), static_cast<int>(sizeof(LOGFONT)));
    EXPECT_EQ(back.lfHeight, -12);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfFaceName[0], L'\0') << "the description is the caller's";
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(surface.dc.GetSafeHdc(), &metrics);
    // A negative height is the character height (Wine's rasteriser rounds it up by a pixel).
    EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, 12, 1) << face.c_str();
    // The font only has to be at least as heavy as FW_BOLD.
    EXPECT_GE(metrics.tmWeight, FW_BOLD);
}

// The expected heights match -(tenths x dpi / 720), rounded to the nearest pixel. For example 80
// at 96 is 10.67, which gives -11, and 80 at 144 is exactly 16.
TEST(Fonts, PointSizesFollowTheResolution) {
    const struct {
        int dpi;
        int tenths;
        LONG height;
    } cases[] = {{96, 90, -12}, {96, 80, -11}, {120, 90, -15}, {144, 80, -16}};
    for (const auto& c : cases) {
        DisplayDevice::SetResolutionForTesting(c.dpi, c.dpi);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(c.tenths, u"Tahoma"));
        LOGFONT logFont{};
        font.GetLogFont(&logFont);
        EXPECT_EQ(logFont.lfHeight, c.height) << c.dpi << " dpi, " << c.tenths;
        EXPECT_EQ(std::wstring(logFont.lfFaceName), L"Tahoma");
    }
    DisplayDevice::SetResolutionForTesting(0, 0);
}

// SYSTEM_FONT and DEFAULT_GUI_FONT give the same wrapper, and a new context starts with it
// selected. ANSI_FIXED_FONT gives nullptr.
TEST(Fonts, StockFontIsTheDefaultOfANewContext) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CFont* stock = CFont::FromStock(SYSTEM_FONT);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock, CFont::FromStock(DEFAULT_GUI_FONT));
    EXPECT_EQ(dc.GetCurrentFont(), stock);
    // Deleting the stock wrapper fails and leaves it created, so later lookups still return it.
    EXPECT_FALSE(stock->DeleteObject()) << "a stock font is never deleted";
    EXPECT_TRUE(stock->IsCreated());
    EXPECT_EQ(CFont::FromStock(ANSI_FIXED_FONT), nullptr);

    // Another object on the stock handle neither takes it over nor takes it away when it goes.
    {
        // A second wrapper on the same stock handle does not replace the first in FromHandle. When
        // it is destroyed, the stock wrapper still maps back and stays selected.
        CFont another;
        ASSERT_TRUE(another.CreateStockObject(DEFAULT_GUI_FONT));
        EXPECT_EQ(another.GetSafeHandle(), stock->GetSafeHandle());
        EXPECT_EQ(CFont::FromHandle(another), stock);
    }
    EXPECT_EQ(CFont::FromHandle(*stock), stock);
    EXPECT_EQ(dc.GetCurrentFont(), stock);
}
