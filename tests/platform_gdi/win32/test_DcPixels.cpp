// Pixels drawn into memory contexts over DIB sections: fills, frames, edges, ellipses, block
// copies, clip and origins, and pictures blended by their alpha.

#include "PngFixtures.h"
#include "Surface.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/Image.h"

#include <gtest/gtest.h>

using namespace gditest;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);

// N is the array's length, so each fixture reaches Image::FromPng whole; the tests dereference the
// result without checking it.
template <std::size_t N>
std::unique_ptr<Image> Picture(const std::uint8_t (&bytes)[N]) {
    return Image::FromPng(std::span<const std::uint8_t>(bytes, N));
}

} // namespace

// A Surface made without a fill colour starts with every pixel transparent, so it shows whether a
// drawing call sets alpha.
TEST(DcBitmap, IsTransparentUntilDrawnAndFillsAreOpaque) {
    Surface surface(8, 6);
    EXPECT_EQ(surface.At(0, 0), kTransparent);
    EXPECT_EQ(surface.At(7, 5), kTransparent);
    EXPECT_EQ(surface.bitmap.GetSize().cx, 8);
    EXPECT_EQ(surface.bitmap.GetSize().cy, 6);

    // The RECT excludes its right and bottom edges, so it covers x 1..3 and y 1..2; (3, 2) is the
    // last pixel filled, and InkBox gives back the same rectangle.
    surface.dc.FillSolidRect(RECT{1, 1, 4, 3}, RGB(10, 20, 30));
    EXPECT_EQ(surface.At(1, 1), Opaque(RGB(10, 20, 30))) << "GDI leaves alpha 0; the layer's fills are opaque";
    EXPECT_EQ(surface.At(3, 2), Opaque(RGB(10, 20, 30)));
    EXPECT_EQ(surface.InkBox(kTransparent), (RECT{1, 1, 4, 3}));

    // Filling with black, whose colour bytes equal a transparent pixel's, still makes it opaque.
    surface.dc.FillSolidRect(5, 4, 2, 2, RGB(0, 0, 0));
    EXPECT_EQ(surface.At(5, 4), Opaque(RGB(0, 0, 0)));
    // (4, 4) lies just left of the 2 x 2 black fill at x 5..6, so it is still an untouched
    // transparent pixel.
    EXPECT_EQ(surface.At(4, 4), kTransparent);
}

TEST(DcBitmap, RefusesEmptyAndOversizedRequests) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // Each case breaks one rule: a side of 0, a negative side, or one side a pixel past
    // CBitmap::kMaxSide while the other is 1. A refusal must also leave the bitmap uncreated.
    const struct {
        int width, height;
    } cases[] = {{0, 5}, {5, 0}, {-1, 5}, {CBitmap::kMaxSide + 1, 1}, {1, CBitmap::kMaxSide + 1}};
    for (const auto& c : cases) {
        CBitmap bitmap;
        EXPECT_FALSE(bitmap.CreateCompatibleBitmap(&dc, c.width, c.height)) << c.width << " x " << c.height;
        EXPECT_FALSE(bitmap.IsCreated());
    }
}

TEST(DcFill, FrameAndBrushFillsAndNullBrush) {
    Surface surface(10, 10, kWhite);
    CBrush red(kRed);
    surface.dc.FrameRect(RECT{2, 2, 8, 7}, &red);
    // The frame is the outermost ring inside the exclusive rectangle: columns 2 and 7, rows 2 and
    // 6. So (7, 6) is its bottom-right corner and (8, 7) lies outside it.
    EXPECT_EQ(surface.At(2, 2), Opaque(kRed));
    EXPECT_EQ(surface.At(7, 6), Opaque(kRed));
    EXPECT_EQ(surface.At(7, 2), Opaque(kRed));
    EXPECT_EQ(surface.At(3, 3), Opaque(kWhite)) << "a frame is one pixel inside the rectangle";
    EXPECT_EQ(surface.At(8, 7), Opaque(kWhite));

    surface.dc.FillRect(RECT{3, 3, 5, 5}, CBrush::FromStock(NULL_BRUSH));
    EXPECT_EQ(surface.At(3, 3), Opaque(kWhite)) << "the null brush fills nothing";
    surface.dc.FillRect(RECT{3, 3, 5, 5}, CBrush::FromStock(BLACK_BRUSH));
    EXPECT_EQ(surface.At(4, 4), Opaque(RGB(0, 0, 0)));
    // (5, 5) is the excluded corner of {3, 3, 5, 5}, so the black fill stops one pixel before it.
    EXPECT_EQ(surface.At(5, 5), Opaque(kWhite));
}

TEST(DcFill, EdgesUseTheSystemColoursAndAdjust) {
    Surface surface(20, 20, kRed);
    // Expected colours are read from GetSysColor, so the checks hold for whatever values the layer
    // reports.
    const COLORREF shadow = ::GetSysColor(COLOR_3DSHADOW);
    const COLORREF highlight = ::GetSysColor(COLOR_3DHIGHLIGHT);
    const COLORREF darkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_3DLIGHT);

    RECT separator{0, 0, 20, 4};
    surface.dc.DrawEdge(&separator, EDGE_ETCHED, BF_TOP);
    EXPECT_EQ(surface.At(10, 0), Opaque(shadow));
    EXPECT_EQ(surface.At(10, 1), Opaque(highlight));
    EXPECT_EQ(surface.At(10, 2), Opaque(kRed));
    EXPECT_EQ(separator.top, 0) << "no BF_ADJUST, no change";

    RECT sunken{5, 5, 15, 15};
    // EDGE_SUNKEN is two pixels thick on each side. On the left, outer column 5 is shadow and
    // inner column 6 dark shadow; on the right, outer 14 is highlight and inner 13 light.
    // BF_ADJUST then shrinks the rectangle by two pixels a side, from {5, 5, 15, 15} to {7, 7, 13,
    // 13}.
    surface.dc.DrawEdge(&sunken, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(surface.At(5, 10), Opaque(shadow));
    EXPECT_EQ(surface.At(6, 10), Opaque(darkShadow));
    EXPECT_EQ(surface.At(14, 10), Opaque(highlight));
    EXPECT_EQ(surface.At(13, 10), Opaque(light));
    EXPECT_EQ(surface.At(10, 10), Opaque(kRed));
    EXPECT_EQ(sunken, (RECT{7, 7, 13, 13}));
}

TEST(DcShape, EllipseOutlineAndFillStayInItsBoxOpaque) {
    Surface surface(20, 20);
    CPen pen(PS_SOLID, 1, kBlue);
    CBrush brush(kRed);
    surface.dc.SelectObject(&pen);
    surface.dc.SelectObject(&brush);
    ASSERT_TRUE(surface.dc.Ellipse(3, 4, 13, 14));

    EXPECT_EQ(surface.InkBox(kTransparent), (RECT{3, 4, 13, 14}));
    EXPECT_EQ(surface.At(8, 9), Opaque(kRed)) << "the inside is the brush's";
    EXPECT_EQ(surface.At(3, 9), Opaque(kBlue)) << "the outline is the pen's";
    EXPECT_EQ(surface.At(3, 4), kTransparent) << "a corner outside the ellipse stays transparent";
    // Every pixel of the bounding box must be untouched or fully opaque; an edge pixel with
    // partial alpha fails the test.
    for (int y = 4; y < 14; ++y) {
        for (int x = 3; x < 13; ++x) {
            const int alpha = AlphaOf(surface.At(x, y));
            EXPECT_TRUE(alpha == 0 || alpha == 255) << x << "," << y << ": " << alpha;
        }
    }
}

TEST(DcBlockCopy, CopiesPixelsAlphaIncluded) {
    Surface source(4, 4, kBlue);
    source.Set(1, 1, 0x80000080u); // blue at alpha 128, premultiplied
    source.Set(2, 2, kTransparent);
    Surface target(8, 8, kWhite);

    // Destination x, y 3..6 take source 0..3, so source (1, 1) lands at (4, 4) and source (2, 2)
    // at (5, 5); target (2, 2) and (7, 7) lie just outside the copied square.
    ASSERT_TRUE(target.dc.BitBlt(3, 3, 4, 4, &source.dc, 0, 0, SRCCOPY));

    EXPECT_EQ(target.At(3, 3), Opaque(kBlue));
    EXPECT_EQ(target.At(4, 4), 0x80000080u) << "a copy replaces, it does not blend";
    EXPECT_EQ(target.At(5, 5), kTransparent);
    EXPECT_EQ(target.At(2, 2), Opaque(kWhite));
    EXPECT_EQ(target.At(7, 7), Opaque(kWhite));
    EXPECT_FALSE(target.dc.BitBlt(0, 0, 1, 1, &source.dc, 0, 0, SRCPAINT)) << "only plain copies";
    EXPECT_FALSE(target.dc.BitBlt(0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

TEST(DcClip, ClipAndOriginsMoveAndLimitDrawing) {
    Surface surface(10, 10, kWhite);
    surface.dc.SetViewportOrg(2, 2);
    EXPECT_EQ(surface.dc.IntersectClipRect(0, 0, 3, 3), SIMPLEREGION); // device (2,2)-(5,5)
    // Moved by the viewport origin, this fill would cover device (0, 0) to (10, 10), the whole
    // surface. Only the clip's device square (2, 2)-(5, 5) takes it.
    surface.dc.FillSolidRect(-2, -2, 10, 10, kRed);
    EXPECT_EQ(surface.InkBox(Opaque(kWhite)), (RECT{2, 2, 5, 5}));

    Surface shifted(10, 10, kWhite);
    // A window origin subtracts: logical (x, y) lands at device (x - 3, y - 1). SetWindowOrg
    // returns the previous origin, whose x is 0 on a fresh context.
    const POINT previous = shifted.dc.SetWindowOrg(3, 1);
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(shifted.dc.GetWindowOrg().x, 3);
    shifted.dc.FillSolidRect(4, 2, 2, 2, kRed); // device (1,1)-(3,3)
    EXPECT_EQ(shifted.InkBox(Opaque(kWhite)), (RECT{1, 1, 3, 3}));
}

TEST(DcImage, DrawsAtItsPositionBlendedByAlpha) {
    const auto image = Picture(kPartialAlphaPng);
    ASSERT_EQ(image->GetWidth(), 2u);
    Surface target(10, 10, kBlue);

    ASSERT_TRUE(target.dc.DrawImage(*image, 5, 3));

    // Premultiplied source-over: the picture's (0, 0) is 0x80800000. Red = 128 + 0, blue = 255 ×
    // (255 − 128) / 255 = 127 from below, and alpha = 128 + 127 = 255, with rounding allowed ±1.
    const std::uint32_t halfRed = target.At(5, 3);
    EXPECT_EQ(AlphaOf(halfRed), 255) << "blending over an opaque picture stays opaque";
    EXPECT_NEAR(RedOf(halfRed), 128, 1);
    EXPECT_EQ(GreenOf(halfRed), 0);
    EXPECT_NEAR(BlueOf(halfRed), 127, 1);
    EXPECT_EQ(target.At(5, 4), Opaque(kBlue)) << "a transparent pixel leaves the target alone";
    EXPECT_EQ(target.At(6, 4), Opaque(RGB(0, 255, 0)));
    // The 2-pixel-wide picture covers x 5..6, so (4, 3) and (7, 3) just beside it keep the
    // target's blue.
    EXPECT_EQ(target.At(4, 3), Opaque(kBlue));
    EXPECT_EQ(target.At(7, 3), Opaque(kBlue));
}

TEST(DcImage, PictureLargerThanTheTargetIsClippedAtANegativeOffset) {
    // A 4-pixel face centred in a 2-pixel button starts at x = -1.
    const auto image = Picture(kBlue4Png);
    Surface button(2, 6, kWhite);
    ASSERT_TRUE(button.dc.DrawImage(*image, -1, 1));
    // Drawn at (-1, 1), the picture's columns -1..2 are cut to the surface's 0..1 and its rows run
    // 1..4, so row 0 above and row 5 below stay white.
    EXPECT_EQ(button.At(0, 1), Opaque(kBlue));
    EXPECT_EQ(button.At(1, 4), Opaque(kBlue));
    EXPECT_EQ(button.At(0, 0), Opaque(kWhite));
    EXPECT_EQ(button.At(1, 5), Opaque(kWhite));
}

TEST(DcImage, DrawnOnTransparentPixelsKeepsThePicturesOwnAlpha) {
    const auto image = Picture(kPartialAlphaPng);
    Surface target(4, 4);

    ASSERT_TRUE(target.dc.DrawImage(*image, 0, 0));

    EXPECT_EQ(target.At(0, 0), 0x80800000u) << "red at alpha 128, premultiplied exactly";
    // Drawing over alpha-0 pixels takes nothing from below, so each target pixel equals the
    // picture's own; (0, 1) is transparent in the picture and stays 0.
    EXPECT_EQ(target.At(0, 1), kTransparent);
    EXPECT_EQ(target.At(1, 1), Opaque(RGB(0, 255, 0)));
}

TEST(DcImage, RectangleOfNaturalSizeCopiesExactlyAndOtherSizesScale) {
    const auto image = Picture(kGreenPng);
    Surface target(10, 10, kWhite);

    // The first rectangle is 2 x 2 and is drawn as a plain copy; the second, 6 x 4, stretches the
    // picture.
    ASSERT_TRUE(target.dc.DrawImage(*image, RECT{1, 1, 3, 3}));
    ASSERT_TRUE(target.dc.DrawImage(*image, RECT{4, 4, 10, 8}));

    EXPECT_EQ(target.At(1, 1), Opaque(kGreen));
    EXPECT_EQ(target.At(2, 2), Opaque(kGreen));
    EXPECT_EQ(target.At(3, 3), Opaque(kWhite));
    EXPECT_EQ(target.At(4, 4), Opaque(kGreen)) << "scaled edges are not faded";
    // (9, 7) is the last pixel of the stretched box, which spans x 4..9 and y 4..7. It must be
    // fully green, and (9, 8) and (3, 5) just outside must stay white.
    EXPECT_EQ(target.At(9, 7), Opaque(kGreen));
    EXPECT_EQ(target.At(9, 8), Opaque(kWhite));
    EXPECT_EQ(target.At(3, 5), Opaque(kWhite));
}

TEST(DcImage, PictureWithoutPixelsDrawsNothing) {
    // A GIF signature, not a PNG one: FromPng must still return an image, since it is dereferenced
    // below. Drawing that image must fail and leave every pixel white.
    const std::uint8_t notPng[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
    const auto image = Picture(notPng);
    Surface target(4, 4, kWhite);
    EXPECT_FALSE(target.dc.DrawImage(*image, 0, 0));
    EXPECT_EQ(target.InkBox(Opaque(kWhite)), (RECT{0, 0, 0, 0}));
}
