// Drawing-context shapes, block copies, images, clipping and the isolation of context state.

#include "DcTestSupport.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/qt/CSurfaceDC.h"
#include "platform/gdi/SystemMetrics.h"

#include <QImage>
#include <gtest/gtest.h>
#include <string>

using dctest::InkBox;
using dctest::OffscreenDC;
using dctest::Opaque;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// kGreen is half-intensity green, unlike the full green written straight into the picture in
// DcImage.
constexpr COLORREF kGreen = RGB(0, 128, 0);

// --- Block copies -------------------------------------------------------------------------------

TEST(DcBlockCopy, PlainCopyReplacesPixelsAlphaIncluded) {
    OffscreenDC target(8, 8, kRed);
    // Premultiplied blue at alpha 128, with the top-left pixel fully transparent.
    QImage translucent(4, 4, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(QColor(0, 0, 255, 128));
    translucent.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    CSurfaceDC source(translucent);

    // The 4 x 4 copy covers target columns 2 to 5 and rows 3 to 6; target (3, 4) takes source (1,
    // 1) and target (2, 3) takes source (0, 0).
    ASSERT_TRUE(target.dc.BitBlt(2, 3, 4, 4, &source, 0, 0, SRCCOPY));

    // Nothing of the red shows through: the copy is not a blend.
    EXPECT_EQ(target.Pixels().pixel(3, 4), translucent.pixel(1, 1));
    EXPECT_EQ(qAlpha(target.At(3, 4)), 128);
    EXPECT_EQ(qAlpha(target.At(2, 3)), 0) << "a transparent source pixel leaves a transparent one";
    EXPECT_EQ(target.At(1, 3), Opaque(kRed)) << "left of the copy";
    EXPECT_EQ(target.At(6, 3), Opaque(kRed)) << "right edge is exclusive";
    EXPECT_EQ(target.At(2, 7), Opaque(kRed)) << "bottom edge is exclusive";
}

TEST(DcBlockCopy, SourcePositionAndBothOriginsAreHonoured) {
    OffscreenDC source(10, 10, kWhite);
    source.dc.FillSolidRect(6, 6, 2, 2, kBlue);
    // With the viewport origin at (-4, -4), logical (10, 10) lands on device (6, 6), where the
    // blue square is.
    source.dc.SetViewportOrg(-4, -4); // logical (10, 10) is device (6, 6)
    OffscreenDC target(10, 10, kWhite);
    // Logical (0, 0) of the target is device (1, 0), so the 2 x 2 blue block lands on device (1,
    // 0)-(3, 2).
    target.dc.SetViewportOrg(1, 0);

    ASSERT_TRUE(target.dc.BitBlt(0, 0, 2, 2, &source.dc, 10, 10, SRCCOPY));

    EXPECT_EQ(target.At(1, 0), Opaque(kBlue));
    EXPECT_EQ(target.At(2, 1), Opaque(kBlue));
    EXPECT_EQ(target.At(0, 0), Opaque(kWhite));
    EXPECT_EQ(target.At(3, 0), Opaque(kWhite));
}

TEST(DcBlockCopy, OverlappingCopyWithinOneSurfaceReadsTheOldPixels) {
    OffscreenDC surface(6, 1, kWhite);
    surface.dc.FillSolidRect(0, 0, 1, 1, kRed);
    surface.dc.FillSolidRect(1, 0, 1, 1, kGreen);
    surface.dc.FillSolidRect(2, 0, 1, 1, kBlue);

    // The row is red, green, blue, white, white, white. Copying three pixels one place to the
    // right must give red, red, green, blue; reading pixels already overwritten would repeat red.
    ASSERT_TRUE(surface.dc.BitBlt(1, 0, 3, 1, &surface.dc, 0, 0, SRCCOPY));

    EXPECT_EQ(surface.At(1, 0), Opaque(kRed));
    EXPECT_EQ(surface.At(2, 0), Opaque(kGreen));
    EXPECT_EQ(surface.At(3, 0), Opaque(kBlue));
}

// A copy of a whole surface onto a whole one of the same size holds the source's pixels by
// reference; whatever is drawn afterwards on either side must stay on that side. Copies of less
// than the whole, or onto a clipped or shifted target, are plain copies.
TEST(DcBlockCopy, AWholeCopySharesThePixelsUntilEitherSideIsDrawnOn) {
    // x, y, width and height describe the copy; clip and shifted prepare the target; shared is
    // whether the target ends up on the source's pixel buffer.
    struct Case {
        const char* name;
        int x, y, width, height;
        bool clip, shifted, shared;
    };
    const Case cases[] = {
        {"whole", 0, 0, 6, 4, false, false, true},          {"part", 0, 0, 5, 4, false, false, false},
        {"moved", 1, 0, 6, 4, false, false, false},         {"clipped", 0, 0, 6, 4, true, false, false},
        {"shifted origin", 0, 0, 6, 4, false, true, false},
    };
    for (const Case& c : cases) {
        OffscreenDC source(6, 4, kBlue);
        source.dc.FillSolidRect(0, 0, 1, 1, kRed);
        OffscreenDC target(6, 4, kWhite);
        if (c.clip) {
            target.dc.IntersectClipRect(0, 0, 6, 3);
        }
        if (c.shifted) {
            target.dc.SetViewportOrg(1, 0);
        }
        ASSERT_TRUE(target.dc.BitBlt(c.x, c.y, c.width, c.height, &source.dc, 0, 0, SRCCOPY)) << c.name;
        // Equal bit pointers prove the target holds the source's buffer rather than a copy of it.
        EXPECT_EQ(target.Pixels().constBits() == source.Pixels().constBits(), c.shared) << c.name;
        // Where the source's red corner lands in device pixels: the copy's x plus the one-pixel
        // viewport shift, e.g. 1 for both "moved" and "shifted origin".
        const int corner = c.x + (c.shifted ? 1 : 0);
        EXPECT_EQ(target.At(corner, 0), Opaque(kRed)) << c.name;
        EXPECT_EQ(target.At(corner + 1, 1), Opaque(kBlue)) << c.name;

        // Drawing on either side after a shared copy must split the buffer first; these two fills
        // check each direction.
        target.dc.FillSolidRect(2, 2, 1, 1, kGreen);
        EXPECT_EQ(source.At(2, 2), Opaque(kBlue)) << c.name << ": drawing on the copy reached the source";
        source.dc.FillSolidRect(3, 1, 1, 1, kGreen);
        EXPECT_NE(target.At(3, 1), Opaque(kGreen)) << c.name << ": drawing on the source reached the copy";
    }
}

TEST(DcBlockCopy, ContextWithoutBitmapDrawsNothingAndIsNoSource) {
    CDC empty;
    // A memory context with no bitmap selected has no surface.
    ASSERT_TRUE(empty.CreateCompatibleDC(nullptr));
    empty.FillSolidRect(0, 0, 5, 5, kRed); // no surface: must not crash
    EXPECT_EQ(empty.Surface(), nullptr);

    OffscreenDC target(4, 4, kWhite);
    // Neither a context without a surface nor a null source can serve as a copy source; both fail
    // and leave the target white.
    EXPECT_FALSE(target.dc.BitBlt(0, 0, 4, 4, &empty, 0, 0, SRCCOPY));
    EXPECT_FALSE(target.dc.BitBlt(0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(target.At(0, 0), Opaque(kWhite));
}

TEST(DcBitmap, SelectionReturnsThePreviousBitmapAndNewBitmapsAreTransparent) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap first;
    CBitmap second;
    ASSERT_TRUE(first.CreateCompatibleBitmap(&dc, 3, 2));
    ASSERT_TRUE(second.CreateCompatibleBitmap(&dc, 5, 5));
    EXPECT_EQ(first.GetSize(), (SIZE{3, 2}));
    // A freshly created bitmap is fully transparent.
    EXPECT_EQ(qAlpha(first.qimage()->pixel(1, 1)), 0);

    // A new memory context holds no bitmap, so the first selection returns nullptr; each later one
    // returns the bitmap it replaced.
    EXPECT_EQ(dc.SelectObject(&first), nullptr);
    EXPECT_EQ(dc.SelectObject(&second), &first);
    EXPECT_EQ(dc.GetCurrentBitmap(), &second);
    dc.FillSolidRect(0, 0, 5, 5, kRed);
    EXPECT_EQ(qAlpha(first.qimage()->pixel(1, 1)), 0) << "drawing went to the selected bitmap only";
    EXPECT_EQ(second.qimage()->pixelColor(4, 4).rgba(), Opaque(kRed));
    // Selecting a null bitmap deselects the current one and leaves the context with no surface.
    EXPECT_EQ(dc.SelectObject(static_cast<CBitmap*>(nullptr)), &second);
    EXPECT_EQ(dc.Surface(), nullptr);
}

TEST(DcBitmap, EmptyAndOversizedRequestsFail) {
    // Zero, negative and over-kMaxSide sides all fail and leave the bitmap uncreated.
    for (const SIZE size : {SIZE{0, 5}, SIZE{5, 0}, SIZE{-1, 5}, SIZE{CBitmap::kMaxSide + 1, 1}}) {
        CBitmap bitmap;
        EXPECT_FALSE(bitmap.CreateCompatibleBitmap(nullptr, size.cx, size.cy)) << size.cx << " x " << size.cy;
        EXPECT_FALSE(bitmap.IsCreated());
    }
}

TEST(DcBitmap, BitmapOnlySelectsIntoMemoryContexts) {
    QImage window(4, 4, QImage::Format_ARGB32_Premultiplied);
    CSurfaceDC windowDc(window);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&windowDc, 2, 2);
    // A context drawing on a window surface refuses a bitmap: the selection returns nullptr and
    // the window surface stays.
    EXPECT_EQ(windowDc.SelectObject(&bitmap), nullptr);
    EXPECT_EQ(windowDc.Surface(), &window);
}

// --- Images -------------------------------------------------------------------------------------

TEST(DcImage, DrawsAtItsPositionBlendedByAlpha) {
    // Straight (not premultiplied) ARGB: half-transparent red everywhere, opaque green at (1, 1),
    // fully transparent at (0, 1).
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0, 128));
    picture.setPixelColor(1, 1, QColor(0, 255, 0, 255));
    picture.setPixelColor(0, 1, QColor(0, 0, 0, 0));
    const auto image = dctest::MakeImage(picture);
    OffscreenDC target(10, 10, kBlue);

    ASSERT_TRUE(target.dc.DrawImage(*image, 5, 3));

    // Half red over opaque blue: red about 255 x 128 / 255 = 128, blue about 255 x 127 / 255 =
    // 127.
    const QRgb halfRed = target.At(5, 3);
    EXPECT_EQ(qAlpha(halfRed), 255) << "blending over an opaque picture stays opaque";
    EXPECT_NEAR(qRed(halfRed), 128, 1);
    EXPECT_EQ(qGreen(halfRed), 0);
    EXPECT_NEAR(qBlue(halfRed), 127, 1);
    // Target (5, 4) takes picture (0, 1), the transparent pixel; target (6, 4) takes the opaque
    // green at picture (1, 1).
    EXPECT_EQ(target.At(5, 4), Opaque(kBlue)) << "a transparent pixel leaves the target alone";
    EXPECT_EQ(target.At(6, 4), qRgb(0, 255, 0));
    EXPECT_EQ(target.At(4, 3), Opaque(kBlue));
    EXPECT_EQ(target.At(7, 3), Opaque(kBlue));
}

TEST(DcImage, ImageLargerThanTheTargetIsClippedAtANegativeOffset) {
    // A 40-pixel face centred in a 28-pixel button starts at x = -6.
    QImage picture(40, 17, QImage::Format_ARGB32);
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 17; ++y) {
            picture.setPixelColor(x, y, QColor(x * 6, 0, 0, 255));
        }
    }
    const auto image = dctest::MakeImage(picture);
    OffscreenDC button(28, 19, kWhite);

    // The offsets are (28 - 40) / 2 = -6 and (19 - 17) / 2 = 1.
    ASSERT_TRUE(button.dc.DrawImage(*image, (28 - 40) / 2, (19 - 17) / 2));

    // Button column 0 shows picture column 6, red 36; column 27 shows column 33, red 198; rows 0
    // and 18 lie above and below the picture's rows 1 to 17.
    EXPECT_EQ(button.At(0, 1), qRgb(6 * 6, 0, 0));
    EXPECT_EQ(button.At(27, 17), qRgb(33 * 6, 0, 0));
    EXPECT_EQ(button.At(0, 0), Opaque(kWhite));
    EXPECT_EQ(button.At(0, 18), Opaque(kWhite));
}

TEST(DcImage, RectangleOfNaturalSizeCopiesExactlyAndOtherSizesScale) {
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(QColor(0, 128, 0, 255));
    const auto image = dctest::MakeImage(picture);
    OffscreenDC target(10, 10, kWhite);

    // {1, 1, 3, 3} is 2 x 2, the picture's own size; {4, 4, 10, 8} is 6 x 4, so the picture is
    // stretched to device (4, 4)-(9, 7) with row 8 left white.
    ASSERT_TRUE(target.dc.DrawImage(*image, RECT{1, 1, 3, 3}));
    ASSERT_TRUE(target.dc.DrawImage(*image, RECT{4, 4, 10, 8}));

    // Only the top-left 4 x 4 crop is measured, so the exact copy must stay within (1, 1)-(2, 2).
    EXPECT_EQ(InkBox(target.Pixels().copy(0, 0, 4, 4), Opaque(kWhite)), QRect(1, 1, 2, 2));
    EXPECT_EQ(target.At(4, 4), Opaque(kGreen));
    EXPECT_EQ(target.At(9, 7), Opaque(kGreen));
    EXPECT_EQ(target.At(9, 8), Opaque(kWhite));
}

TEST(DcImage, UndecodableImageDrawsNothing) {
    const std::string garbage = "not a picture";
    const auto image =
        Image::FromPng(std::span(reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size()));
    // Bytes that are no PNG give an image of width 0, which both DrawImage overloads reject.
    ASSERT_EQ(image->GetWidth(), 0u);
    OffscreenDC target(4, 4, kWhite);

    EXPECT_FALSE(target.dc.DrawImage(*image, 0, 0));
    EXPECT_FALSE(target.dc.DrawImage(*image, RECT{0, 0, 4, 4}));
    EXPECT_TRUE(InkBox(target.Pixels(), Opaque(kWhite)).isEmpty());
}

// --- Fills, frames, edges and shapes ------------------------------------------------------------

struct ShapeCase {
    const char* name;
    void (*draw)(CDC&);
    // Each rectangle's right and bottom are exclusive, so RECT{2, 3, 7, 9} changes QRect(2, 3, 5,
    // 6).
    QRect ink; // the box of changed pixels on a white 20 x 20 surface
};

class DcShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(DcShapes, CoverExactlyTheirRectangle) {
    OffscreenDC surface(20, 20, kWhite);
    GetParam().draw(surface.dc);
    EXPECT_EQ(InkBox(surface.Pixels(), Opaque(kWhite)), GetParam().ink);
}

INSTANTIATE_TEST_SUITE_P(
    RightAndBottomExclusive, DcShapes,
    ::testing::Values(ShapeCase{"FillSolidRect",
                                [](CDC& dc) {
                                    dc.FillSolidRect(RECT{2, 3, 7, 9}, kRed);
                                },
                                QRect(2, 3, 5, 6)},
                      ShapeCase{"FillRect",
                                [](CDC& dc) {
                                    CBrush brush(kBlue);
                                    dc.FillRect(RECT{0, 0, 4, 4}, &brush);
                                },
                                QRect(0, 0, 4, 4)},
                      ShapeCase{"FillRectNullBrush",
                                [](CDC& dc) {
                                    // A null brush paints nothing, so the ink box is empty.
                                    dc.FillRect(RECT{0, 0, 4, 4}, CBrush::FromStock(NULL_BRUSH));
                                },
                                QRect()},
                      ShapeCase{"Ellipse",
                                [](CDC& dc) {
                                    // Drawn with the context's stock pen and brush; the outline
                                    // reaches the rectangle's exclusive edges minus one, a 7 x 7
                                    // box.
                                    dc.Ellipse(RECT{3, 4, 10, 11});
                                },
                                QRect(3, 4, 7, 7)},
                      ShapeCase{"EllipseNullPen",
                                [](CDC& dc) {
                                    CBrush brush(kRed);
                                    dc.SelectObject(&brush);
                                    dc.SelectObject(CPen::FromStock(NULL_PEN));
                                    dc.Ellipse(RECT{3, 4, 10, 11});
                                    // The stock white brush is selected back before the local
                                    // brush leaves scope.
                                    dc.SelectObject(CBrush::FromStock(WHITE_BRUSH));
                                },
                                QRect(3, 4, 6, 6)}, // without an outline a shape ends a pixel short
                      ShapeCase{"FrameRect",
                                [](CDC& dc) {
                                    CBrush brush(kRed);
                                    dc.FrameRect(RECT{1, 2, 11, 12}, &brush);
                                },
                                QRect(1, 2, 10, 10)}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(DcShapes, FrameColoursItsSidesOnly) {
    OffscreenDC surface(10, 10, kWhite);
    CBrush red(kRed);
    surface.dc.FrameRect(RECT{0, 0, 5, 5}, &red);

    EXPECT_EQ(surface.At(2, 2), Opaque(kWhite)) << "a frame leaves its inside alone";
    // Column 4 is the right side, one inside the exclusive bound 5.
    EXPECT_EQ(surface.At(4, 2), Opaque(kRed));
}

TEST(DcEdges, EtchedAndSunkenEdgesUseTheThreeDColours) {
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF darkShadow = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF light = GetSysColor(COLOR_3DLIGHT);
    OffscreenDC surface(20, 20, kRed);

    RECT separator{0, 0, 20, 4};
    // An etched top edge is two rows, shadow then highlight; row 2 keeps the red background.
    surface.dc.DrawEdge(&separator, EDGE_ETCHED, BF_TOP);
    EXPECT_EQ(surface.At(10, 0), Opaque(shadow));
    EXPECT_EQ(surface.At(10, 1), Opaque(highlight));
    EXPECT_EQ(surface.At(10, 2), Opaque(kRed));
    EXPECT_EQ(separator.top, 0) << "no BF_ADJUST, no change";

    RECT sunken{5, 5, 15, 15};
    // Sunken draws two rings: shadow and highlight outside, dark shadow and light inside;
    // BF_ADJUST then shrinks the rectangle by both rings, 5 to 7 and 15 to 13.
    surface.dc.DrawEdge(&sunken, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(surface.At(5, 10), Opaque(shadow));
    EXPECT_EQ(surface.At(6, 10), Opaque(darkShadow));
    EXPECT_EQ(surface.At(14, 10), Opaque(highlight));
    EXPECT_EQ(surface.At(13, 10), Opaque(light));
    EXPECT_EQ(surface.At(10, 10), Opaque(kRed));
    EXPECT_EQ(sunken, (RECT{7, 7, 13, 13}));
}

// --- Regions and clipping -----------------------------------------------------------------------

TEST(DcRegion, RoundRectangleCutsOnlyTheCorners) {
    CRgn region;
    ASSERT_TRUE(region.CreateRoundRectRgn(0, 0, 665, 520, 5, 5));
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, false},     {664, 0, false},   {0, 519, false},  {664, 519, false},
                 {2, 0, true},      {0, 2, true},      {332, 0, true},   {664, 260, true},
                 {665, 260, false}, {332, 520, false}, {332, 260, true}, {1, 1, true}};
    for (const auto& c : cases) {
        // Corner pixels fall outside the 5 x 5 rounding while points one or two pixels in stay
        // inside; x 665 and y 520 are outside, as right and bottom are exclusive.
        EXPECT_EQ(region.qregion()->contains(QPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
    }
}

TEST(DcClip, ClipRectangleLimitsDrawing) {
    OffscreenDC surface(10, 10, kWhite);
    surface.dc.SetViewportOrg(2, 2);
    // With the viewport at (2, 2), logical (0, 0)-(3, 3) clips to device (2, 2)-(5, 5); a plain
    // rectangle answers SIMPLEREGION.
    EXPECT_EQ(surface.dc.IntersectClipRect(0, 0, 3, 3), SIMPLEREGION); // device (2,2)-(5,5)
    // Logical (-2, -2) is device (0, 0), so the fill covers the whole surface before clipping
    // leaves only the 3 x 3 square.
    surface.dc.FillSolidRect(-2, -2, 10, 10, kRed);
    EXPECT_EQ(InkBox(surface.Pixels(), Opaque(kWhite)), QRect(2, 2, 3, 3));
}

// --- Context state ------------------------------------------------------------------------------

TEST(DcState, TwoContextsOnOneSurfaceKeepTheirOwnState) {
    QImage window(10, 10, QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::white);
    CSurfaceDC shifted(window);
    CSurfaceDC plain(window);
    // The origin, clip and pen set here belong to shifted alone; plain keeps the defaults.
    shifted.SetViewportOrg(5, 5);
    shifted.IntersectClipRect(0, 0, 2, 2);
    CPen pen(PS_SOLID, 1, kRed);
    shifted.SelectObject(&pen);

    plain.Ellipse(0, 0, 9, 9);
    plain.FillSolidRect(0, 0, 1, 1, kBlue);
    // The clip confines this fill to device (5, 5)-(7, 7); (7, 7) falls outside it, inside the
    // ellipse's white fill.
    shifted.FillSolidRect(0, 0, 5, 5, kGreen);

    EXPECT_EQ(window.pixelColor(0, 0).rgba(), Opaque(kBlue));
    EXPECT_EQ(window.pixelColor(5, 5).rgba(), Opaque(kGreen));
    EXPECT_EQ(window.pixelColor(7, 7).rgba(), Opaque(kWhite));
    // (4, 0) is on the top of plain's ellipse outline, which stays black.
    EXPECT_EQ(window.pixelColor(4, 0).rgba(), qRgb(0, 0, 0)) << "the other context's pen did not leak";
}

TEST(DcState, SelectionReturnsThePreviousObject) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CPen pen(PS_SOLID, 2, kRed);
    CBrush brush(kBlue);
    // A new memory context starts with the stock black pen and white brush.
    EXPECT_EQ(dc.SelectObject(&pen), CPen::FromStock(BLACK_PEN));
    EXPECT_EQ(dc.SelectObject(&brush), CBrush::FromStock(WHITE_BRUSH));
    EXPECT_EQ(dc.SelectObject(CPen::FromStock(NULL_PEN)), &pen);
    // Selecting through the CGdiObject base still replaces the pen slot, by the object's kind.
    EXPECT_EQ(dc.SelectObject(static_cast<CGdiObject*>(&pen)), CPen::FromStock(NULL_PEN));
    EXPECT_EQ(dc.GetCurrentPen(), &pen);
    EXPECT_EQ(dc.GetCurrentBrush(), &brush);
    CPen empty;
    EXPECT_EQ(dc.SelectObject(&empty), nullptr) << "an object that was never made cannot be selected";
    EXPECT_EQ(dc.GetCurrentPen(), &pen);
}

TEST(DcState, DeletedPenStaysUsableInAContextThatSelectedIt) {
    OffscreenDC surface(5, 5);
    {
        CPen pen(PS_SOLID, 1, kRed);
        surface.dc.SelectObject(&pen);
    }
    // The pen's object has left scope, yet the context still draws its red outline; (2, 0) is the
    // ellipse's top.
    surface.dc.Ellipse(0, 0, 5, 5);
    EXPECT_EQ(surface.At(2, 0), Opaque(kRed));
}

// --- Handles ------------------------------------------------------------------------------------

TEST(DcHandles, ContextHandleLeadsBackToItsObjectAndSharesStateWhenAttached) {
    OffscreenDC surface(6, 6, kWhite);
    const HDC handle = surface.dc.GetSafeHdc();
    ASSERT_NE(handle, nullptr);
    // A context handle maps back to the object that made it.
    EXPECT_EQ(CDC::FromHandle(handle), &surface.dc);

    CDC borrower;
    ASSERT_TRUE(borrower.Attach(handle));
    // Attaching makes borrower a second object on the same context, so its viewport change is also
    // surface.dc's, and logical (0, 0) lands on device (2, 2).
    borrower.SetViewportOrg(2, 2);
    borrower.FillSolidRect(0, 0, 1, 1, kRed);
    EXPECT_EQ(surface.At(2, 2), Opaque(kRed));
    EXPECT_EQ(surface.dc.GetViewportOrg(), (POINT{2, 2})) << "one context, two objects";
    // Detach gives the handle back and leaves borrower with no surface.
    EXPECT_EQ(borrower.Detach(), handle);
    EXPECT_EQ(borrower.Surface(), nullptr);

    HDC gone = nullptr;
    {
        CDC temporary;
        gone = temporary.GetSafeHdc();
    }
    // The handle of a destroyed context neither resolves nor can be attached.
    EXPECT_EQ(CDC::FromHandle(gone), nullptr);
    EXPECT_FALSE(borrower.Attach(gone));
}

TEST(DcHandles, ObjectHandlesResolveOnlyWhileTheObjectIsCreatedAndAlive) {
    HFONT gone = nullptr;
    {
        CFont font;
        // A font that has not been created has no handle.
        EXPECT_EQ(font.GetSafeHandle(), nullptr);
        ASSERT_TRUE(font.CreatePointFont(90, u""));
        const HFONT handle = font;
        EXPECT_EQ(CFont::FromHandle(handle), &font);
        // A handle resolves only through its own type; a font handle cast to a brush handle finds
        // nothing.
        EXPECT_EQ(CBrush::FromHandle(reinterpret_cast<HBRUSH>(handle)), nullptr) << "a font is no brush";
        gone = handle;
    }
    EXPECT_EQ(CFont::FromHandle(gone), nullptr);

    CBrush brush(kRed);
    const HBRUSH handle = brush;
    // Deleting the object, like destroying it, stops its handle from resolving.
    brush.DeleteObject();
    EXPECT_EQ(CBrush::FromHandle(handle), nullptr);
}

} // namespace
