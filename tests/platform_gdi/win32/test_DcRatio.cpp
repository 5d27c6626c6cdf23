// Drawing at 200 %: logical coordinates are the skin's pixels, the bitmaps behind them have twice
// as many, and the double-size pictures are drawn. These run only with the display at 192 dots
// per inch (scripts/wine-gui-run.sh with QUELLMARK_WINE_DPI=192, registered as
// DcRatio.At200Percent); elsewhere they skip.

#include "PngFixtures.h"
#include "Surface.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/Image.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gditest;

namespace {

// Puts the process into per-monitor DPI awareness (v2) before asking for the system density, so
// the value read is the display's own and not the 96 an unaware process is shown. Returns true
// only at exactly 192, never for other high densities.
bool AtDoubleDensity() {
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    return ::GetDpiForSystem() == 192;
}

// Returns a source that holds the array by reference and copies all N bytes into a new vector on
// each call, so the array must outlive the source.
template <std::size_t N>
Image::PngSource SourceOf(const std::uint8_t (&bytes)[N]) {
    return [&bytes]() -> std::optional<std::vector<std::uint8_t>> { return std::vector<std::uint8_t>(bytes, bytes + N); };
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

} // namespace

class DcRatio : public ::testing::Test {
protected:
    // Skips every test in this fixture unless the density is exactly 192, because all the doubled
    // device numbers below assume a ratio of 2.
    void SetUp() override {
        if (!AtDoubleDensity()) {
            GTEST_SKIP() << "the display is not at 192 dots per inch";
        }
    }
};

// A 10 x 6 surface reports its logical size through CBitmap::GetSize and HORZRES. The system
// bitmap read back through GetObjectW is 20 x 12, which is twice as many in each direction.
TEST_F(DcRatio, BitmapsHaveTwiceThePixelsAndLogicalSizes) {
    Surface surface(10, 6, kWhite);
    EXPECT_EQ(surface.dc.DeviceRatio(), 2.0);
    EXPECT_EQ(surface.bitmap.GetSize().cx, 10);
    EXPECT_EQ(surface.bitmap.GetSize().cy, 6);
    BITMAP info{};
    ::GetObjectW(surface.bitmap.GetSafeHandle(), sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 20);
    EXPECT_EQ(info.bmHeight, 12);
    EXPECT_EQ(surface.dc.GetDeviceCaps(HORZRES), 10);
    EXPECT_EQ(surface.dc.GetDeviceCaps(LOGPIXELSY), 96) << "layout stays at 96";
}

TEST_F(DcRatio, FillsAndOriginsAreInLogicalPixels) {
    Surface surface(10, 10, kWhite);
    // The viewport origin is set and read back in logical units.
    surface.dc.SetViewportOrg(1, 2);
    EXPECT_EQ(surface.dc.GetViewportOrg().x, 1);
    EXPECT_EQ(surface.dc.GetViewportOrg().y, 2);
    surface.dc.FillSolidRect(1, 1, 2, 3, kRed); // logical (2,3)-(4,6), device (4,6)-(8,12)
    // InkBox and At work on the device bitmap, so the expected box is the doubled rectangle and
    // not the logical one.
    EXPECT_EQ(surface.InkBox(Opaque(kWhite)), (RECT{4, 6, 8, 12}));
    EXPECT_EQ(surface.At(4, 6), Opaque(kRed));
}

TEST_F(DcRatio, BlockCopyBetweenDenseBitmapsIsExact) {
    Surface source(4, 4, kWhite);
    // One raw pixel that is not opaque sits in the last device pixel of logical pixel (1,1). It
    // must reach the target unchanged, so the copy cannot resample or blend anything.
    source.Set(3, 3, 0x80800000u);
    Surface target(4, 4);
    ASSERT_TRUE(target.dc.BitBlt(0, 0, 4, 4, &source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(target.At(3, 3), 0x80800000u);
    // Device (7,7) is the far corner of the 4 x 4 logical copy, which is 8 x 8 device pixels. It
    // shows the whole doubled area was copied.
    EXPECT_EQ(target.At(7, 7), Opaque(kWhite));
}

// The plain picture is 2 pixels wide and the double-size one is 4. Drawn at logical (1,1), the
// double-size picture covers device (2,2) to (6,6), one pixel of the picture for each device
// pixel.
TEST_F(DcRatio, TheDoubleSizePictureIsDrawnPixelForPixel) {
    const auto image = Image::FromPng(std::span<const std::uint8_t>(kGreenPng));
    image->SetDoubleSizeSource(SourceOf(kBlue4Png));
    Surface target(4, 4, kWhite);
    ASSERT_TRUE(target.dc.DrawImage(*image, 1, 1));
    EXPECT_TRUE(image->HasDecodedDoubleSize());
    EXPECT_EQ(target.InkBox(Opaque(kWhite)), (RECT{2, 2, 6, 6}));
    EXPECT_EQ(target.At(2, 2), Opaque(RGB(0, 0, 255)));
    EXPECT_EQ(target.At(5, 5), Opaque(RGB(0, 0, 255)));
}

TEST_F(DcRatio, TextIsMeasuredInLogicalPixelsAndDrawnAtDeviceResolution) {
    LOGFONT logFont{};
    logFont.lfHeight = -13;
    logFont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    Surface dense(100, 20, kWhite);
    dense.dc.SelectObject(&font);
    const SIZE logical = dense.dc.GetTextExtent(u"Quellmark");

    HDC plain = ::CreateCompatibleDC(nullptr); // no scaling: what the font measures at 100 %
    HGDIOBJ old = ::SelectObject(plain, font.GetSafeHandle());
    SIZE atOne{};
    ::GetTextExtentPoint32W(plain, L"Quellmark", 9, &atOne);
    ::SelectObject(plain, old);
    ::DeleteDC(plain);
    // Allows up to 2 logical pixels of difference between the doubled context and a plain 100 %
    // context.
    EXPECT_NEAR(logical.cx, atOne.cx, 2) << "the same width as at 100 %";

    dense.dc.SetBkMode(TRANSPARENT);
    dense.dc.SetTextColor(RGB(0, 0, 0));
    dense.dc.TextOut(0, 0, u"Quellmark");
    const RECT ink = dense.InkBox(Opaque(kWhite));
    // Requires the ink to be at least 1.5 times the logical width, while a ratio of 2 gives about
    // twice that. This shows the glyphs cover the doubled device pixels.
    EXPECT_GT(ink.right - ink.left, logical.cx * 3 / 2) << "twice as many pixels";
    // The top-left corner of the ink box must be fully opaque.
    EXPECT_EQ(AlphaOf(dense.At(ink.left, ink.top)), 255);
}
