// Pictures from PNG bytes (bad input, deferred decoding, the double-size picture) and the
// rounded window shape.

#include "PngFixtures.h"
#include "Surface.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/Image.h"
#include "platform/gdi/RoundRectRows.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gditest;

namespace {

// Makes a span over the whole array without copying, so the array must outlive the span.
template <std::size_t N>
std::span<const std::uint8_t> Bytes(const std::uint8_t (&bytes)[N]) {
    return {bytes, N};
}

// Each call copies the array into a new vector. When `calls` is given it also counts the call, so
// tests can see when pixels are fetched.
template <std::size_t N>
Image::PngSource SourceOf(const std::uint8_t (&bytes)[N], int* calls = nullptr) {
    return [&bytes, calls]() -> std::optional<std::vector<std::uint8_t>> {
        if (calls != nullptr) {
            ++*calls;
        }
        return std::vector<std::uint8_t>(bytes, bytes + N);
    };
}

// Reads a bitmap's pixel size through GetObjectW. `info` starts zeroed, so a failed call gives 0 x
// 0.
SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof(info), &info);
    return {info.bmWidth, info.bmHeight};
}

} // namespace

TEST(Images, BadBytesGiveAnEmptyPicture) {
    const std::uint8_t notPng[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* what;
        std::span<const std::uint8_t> bytes;
    } cases[] = {{"not a PNG", Bytes(notPng)},
                 {"nothing", {}},
                 {"more than 4096 x 4096 pixels", Bytes(kHugeHeaderPng)},
                 {"pixels that do not decode", Bytes(kTruncatedPng)}};
    // Every bad input still gives a non-null image, with size 0 x 0 and no bitmap at ratio 1.
    for (const auto& c : cases) {
        const auto image = Image::FromPng(c.bytes);
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(image->GetWidth(), 0u) << c.what;
        EXPECT_EQ(image->GetHeight(), 0u) << c.what;
        EXPECT_EQ(image->BitmapFor(1), nullptr) << c.what;
    }
    // A header that fails alone is enough to reject the image. The second case is empty even
    // though its source would supply a good PNG.
    EXPECT_EQ(Image::FromPngHeader(Bytes(kHugeHeaderPng), SourceOf(kHugeHeaderPng))->GetWidth(), 0u);
    EXPECT_EQ(Image::FromPngHeader(Bytes(notPng), SourceOf(kGreenPng))->GetWidth(), 0u);
}

TEST(Images, FromHeaderDecodesOnFirstDrawAndAgainAfterRelease) {
    int calls = 0;
    // Only the header bytes are read now, and that gives the 2 x 2 size. The source is kept for
    // the first draw.
    const auto image = Image::FromPngHeader(Bytes(kGreenPng), SourceOf(kGreenPng, &calls));
    EXPECT_EQ(image->GetWidth(), 2u);
    EXPECT_EQ(image->GetHeight(), 2u);
    EXPECT_FALSE(image->HasDecodedPixels());
    EXPECT_EQ(calls, 0) << "only the header was read";

    Surface target(2, 2);
    ASSERT_TRUE(target.dc.DrawImage(*image, 0, 0));
    EXPECT_TRUE(image->HasDecodedPixels());
    EXPECT_EQ(target.At(1, 1), Opaque(RGB(0, 128, 0)));
    image->ReleasePixels();
    EXPECT_FALSE(image->HasDecodedPixels());
    ASSERT_TRUE(target.dc.DrawImage(*image, 0, 0));
    // The first draw decodes once. ReleasePixels drops the pixels, so the next draw calls the
    // source again, for 2 calls in all.
    EXPECT_EQ(calls, 2);
}

TEST(Images, BrokenPixelsBehindAGoodHeaderDrawNothing) {
    const auto image = Image::FromPngHeader(Bytes(kTruncatedPng), SourceOf(kTruncatedPng));
    EXPECT_EQ(image->GetWidth(), 2u) << "the header is good";
    Surface target(2, 2);
    // The header passed, but the pixels fail to decode when drawn. DrawImage reports failure and
    // the target stays transparent.
    EXPECT_FALSE(target.dc.DrawImage(*image, 0, 0));
    EXPECT_EQ(target.At(0, 0), kTransparent);
}

TEST(Images, DoubleSizePictureServesRatiosAboveOneOnlyWhenExactlyTwice) {
    const auto image = Image::FromPng(Bytes(kGreenPng));
    image->SetDoubleSizeSource(SourceOf(kBlue4Png));
    // BitmapFor(1) gives the 2-pixel plain bitmap and does not touch the double-size source.
    EXPECT_EQ(BitmapSize(image->BitmapFor(1)).cx, 2);
    EXPECT_FALSE(image->HasDecodedDoubleSize()) << "a picture shown at 1x never decodes the large one";
    EXPECT_EQ(BitmapSize(image->BitmapFor(2)).cx, 4);
    EXPECT_TRUE(image->HasDecodedDoubleSize());
    EXPECT_EQ(image->GetWidth(), 2u) << "the natural size stays the plain picture's";

    const auto wrong = Image::FromPng(Bytes(kGreenPng));
    wrong->SetDoubleSizeSource(SourceOf(kBlue3Png));
    // The double-size source is 3 pixels wide instead of 4, so ratio 2 falls back to the 2-pixel
    // plain bitmap.
    EXPECT_EQ(BitmapSize(wrong->BitmapFor(2)).cx, 2) << "a double-size picture of the wrong size is not used";
}

TEST(Regions, RoundRectangleIsExactlyTheSharedRows) {
    // The main window's shape, and a few others: the system's own rounding is not used, so the
    // outline is the same pixels on every backend.
    const struct {
        RECT box;
        int ellipse;
    } cases[] = {{{0, 0, 665, 520}, 5}, {{2, 3, 40, 30}, 12}, {{0, 0, 9, 9}, 9}, {{0, 0, 7, 5}, 0}};
    for (const auto& c : cases) {
        CRgn region;
        ASSERT_TRUE(region.CreateRoundRectRgn(c.box.left, c.box.top, c.box.right, c.box.bottom, c.ellipse, c.ellipse));
        // The grid reaches one past right and bottom, so the check also covers the pixels just
        // outside the box.
        std::vector<std::vector<bool>> expected(c.box.bottom + 1, std::vector<bool>(c.box.right + 1, false));
        for (const RowSpan& row : RoundRectRows(c.box.left, c.box.top, c.box.right, c.box.bottom, c.ellipse, c.ellipse)) {
            // Spans are half-open, filling x from left up to but not including right.
            for (int x = row.left; x < row.right; ++x) {
                // Only row.top is used as the row index, so each span is taken as a single row.
                expected[row.top][x] = true;
            }
        }
        int mismatches = 0;
        for (int y = 0; y <= c.box.bottom; ++y) {
            for (int x = 0; x <= c.box.right; ++x) {
                mismatches += (::PtInRegion(region, x, y) != FALSE) != expected[y][x] ? 1 : 0;
            }
        }
        EXPECT_EQ(mismatches, 0) << c.box << " ellipse " << c.ellipse;
    }
}

// With a 5-pixel ellipse the four corner pixels fall outside, while pixels two in along an edge,
// and (1,1), are inside. Right and bottom are exclusive, so x = 664 is inside and 665 is not.
TEST(Regions, MainWindowCornersAreCutAsOnTheOtherBackend) {
    CRgn region;
    ASSERT_TRUE(region.CreateRoundRectRgn(0, 0, 665, 520, 5, 5));
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, false},     {664, 0, false},   {0, 519, false},  {664, 519, false},
                 {2, 0, true},      {0, 2, true},      {332, 0, true},   {664, 260, true},
                 {665, 260, false}, {332, 520, false}, {332, 260, true}, {1, 1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(::PtInRegion(region, c.x, c.y) != FALSE, c.inside) << c.x << "," << c.y;
    }
}
