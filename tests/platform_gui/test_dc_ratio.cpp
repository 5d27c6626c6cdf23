// Drawing on dense screens: surfaces hold ratio x ratio device pixels per logical pixel, every
// coordinate stays logical, text is drawn at the device's resolution and pictures come from their
// double-size version when there is one.
#include "DcTestSupport.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/qt/CSurfaceDC.h"
#include "platform/gdi/qt/DeviceRatio.h"
#include "platform/gdi/Image.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using dctest::Opaque;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

std::vector<std::uint8_t> Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

QImage Solid(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A picture whose every pixel differs from its right and lower neighbours: any scaling shows.
QImage Checker(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 0));
        }
    }
    return image;
}

QRgb At(const QImage& image, int x, int y) {
    return image.pixelColor(x, y).rgba();
}

TEST(DrawingAtRatio, SurfacesHoldDevicePixelsAndKeepLogicalSizes) {
    struct Case {
        qreal ratio;
        QSize pixels;
    };
    for (const Case& c :
         {Case{1, {665, 520}}, Case{1.25, {832, 650}}, Case{1.5, {998, 780}}, Case{2, {1330, 1040}}}) {
        const QImage surface = MakeSurface(QSize(665, 520), c.ratio);
        EXPECT_EQ(surface.size(), c.pixels) << c.ratio;
        EXPECT_EQ(LogicalSize(surface), QSize(665, 520)) << c.ratio;
    }

    QImage surface = MakeSurface(QSize(40, 30), 2);
    CSurfaceDC on(surface);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&on));
    EXPECT_EQ(memory.DeviceRatio(), 2.0);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&on, 25, 10));
    memory.SelectObject(&bitmap);
    EXPECT_EQ(bitmap.GetSize().cx, 25);
    EXPECT_EQ(bitmap.GetSize().cy, 10);
    EXPECT_EQ(bitmap.qimage()->size(), QSize(50, 20));
    EXPECT_EQ(memory.GetDeviceCaps(HORZRES), 25);
    EXPECT_EQ(memory.GetDeviceCaps(VERTRES), 10);
}

TEST(DrawingAtRatio, FillsAndCopiesLandOnWholeLogicalPixels) {
    QImage surface = MakeSurface(QSize(20, 10), 2);
    CSurfaceDC dc(surface);
    dc.FillSolidRect(5, 2, 4, 3, kRed);
    EXPECT_EQ(At(surface, 10, 4), Opaque(kRed));
    EXPECT_EQ(At(surface, 17, 9), Opaque(kRed));
    EXPECT_EQ(qAlpha(At(surface, 18, 9)), 0);
    EXPECT_EQ(qAlpha(At(surface, 9, 4)), 0);

    // Composed off screen at the same ratio and copied: every device pixel arrives unchanged.
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 20, 10);
    memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, 20, 10, RGB(255, 255, 255));
    CFont font;
    font.CreatePointFont(90, u"Liberation Sans");
    memory.SelectObject(&font);
    memory.SetBkMode(TRANSPARENT);
    memory.TextOut(1, 0, u"Wg");
    QImage target = MakeSurface(QSize(30, 10), 2);
    CSurfaceDC copy(target);
    copy.BitBlt(10, 0, 20, 10, &memory, 0, 0, SRCCOPY);
    EXPECT_EQ(target.copy(20, 0, 40, 20), bitmap.qimage()->copy(0, 0, 40, 20));
}

// The measure the end-to-end check uses too: pixels where a 2x drawing differs from the 1x drawing
// enlarged by pixel doubling. Text drawn at device resolution differs along every glyph edge.
TEST(DrawingAtRatio, TextIsDrawnAtDeviceResolution) {
    const auto draw = [](qreal ratio) {
        QImage surface = MakeSurface(QSize(120, 20), ratio);
        CSurfaceDC dc(surface);
        dc.FillSolidRect(0, 0, 120, 20, RGB(255, 255, 255));
        CFont font;
        font.CreatePointFont(100, u"Liberation Sans");
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(2, 2, u"Living room 192.0.2.20");
        return surface;
    };
    const QImage one = draw(1);
    const QImage two = draw(2);
    const QImage doubled = one.scaled(one.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ASSERT_EQ(two.size(), doubled.size());
    int differing = 0;
    int inked = 0;
    for (int y = 0; y < two.height(); ++y) {
        for (int x = 0; x < two.width(); ++x) {
            differing += two.pixel(x, y) != doubled.pixel(x, y) ? 1 : 0;
            inked += qGray(two.pixel(x, y)) < 250 ? 1 : 0;
        }
    }
    ASSERT_GT(inked, 200);
    EXPECT_GT(differing, inked / 3) << "the 2x text is the 1x text enlarged";
}

TEST(DrawingAtRatio, PicturesComeFromTheirDoubleSizeVersion) {
    const auto image = Image::FromPng(Png(Solid(4, 3, Qt::red)));
    int loads = 0;
    image->SetDoubleSizeSource([&loads] {
        ++loads;
        return std::optional(Png(Checker(8, 6)));
    });

    // At 1x the plain picture, and the double-size one is not even read.
    QImage plain = MakeSurface(QSize(10, 10), 1);
    CSurfaceDC(plain).DrawImage(*image, 1, 1);
    EXPECT_EQ(At(plain, 1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(image->HasDecodedDoubleSize());

    // At 2x the double-size pixels land one to one; natural size and coordinates stay 1x.
    QImage dense = MakeSurface(QSize(10, 10), 2);
    CSurfaceDC dc(dense);
    EXPECT_TRUE(dc.DrawImage(*image, 1, 1));
    EXPECT_EQ(image->GetWidth(), 4u);
    const QImage checker = Checker(8, 6);
    EXPECT_EQ(dense.copy(2, 2, 8, 6).convertToFormat(QImage::Format_RGB32),
              checker.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(qAlpha(At(dense, 10, 2)), 0);
    dc.DrawImage(*image, 1, 1);
    EXPECT_EQ(loads, 1) << "decoded once";

    // At 1.5x the double-size picture is scaled down smoothly into the same logical place.
    QImage fractional = MakeSurface(QSize(10, 10), 1.5);
    CSurfaceDC(fractional).DrawImage(*image, 2, 2);
    const QColor middle = fractional.pixelColor(5, 5);
    EXPECT_GT(middle.blue(), 40) << "not the double-size picture";
    EXPECT_GT(middle.green(), 40) << "not scaled smoothly";
}

TEST(DrawingAtRatio, ADoubleSizeVersionOfTheWrongSizeIsNotUsed) {
    const auto image = Image::FromPng(Png(Solid(4, 3, Qt::red)));
    image->SetDoubleSizeSource([] { return std::optional(Png(Checker(9, 6))); });
    QImage dense = MakeSurface(QSize(10, 10), 2);
    CSurfaceDC(dense).DrawImage(*image, 0, 0);
    EXPECT_EQ(At(dense, 3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(At(dense, 7, 5), qRgb(255, 0, 0));
    EXPECT_FALSE(image->HasDecodedDoubleSize());

    const auto missing = Image::FromPng(Png(Solid(4, 3, Qt::red)));
    missing->SetDoubleSizeSource([] { return std::optional<std::vector<std::uint8_t>>(); });
    QImage other = MakeSurface(QSize(10, 10), 2);
    EXPECT_TRUE(CSurfaceDC(other).DrawImage(*missing, 0, 0));
    EXPECT_EQ(At(other, 7, 5), qRgb(255, 0, 0));
}

TEST(DrawingAtRatio, PixelsLetGoAreDecodedAgainForTheSameDrawing) {
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        int plainLoads = 0;
        int doubleLoads = 0;
        const auto image = Image::FromPngHeader(Png(Checker(4, 3)), [&plainLoads] {
            ++plainLoads;
            return std::optional(Png(Checker(4, 3)));
        });
        EXPECT_FALSE(image->HasDecodedPixels()) << "decoded before it was drawn";
        image->SetDoubleSizeSource([&doubleLoads] {
            ++doubleLoads;
            return std::optional(Png(Checker(8, 6)));
        });
        QImage before = MakeSurface(QSize(6, 5), ratio);
        CSurfaceDC(before).DrawImage(*image, 1, 1);
        const int inside = static_cast<int>(2 * ratio);
        EXPECT_EQ(qAlpha(At(before, inside, inside)), 255) << ratio;
        // Only the size the drawing needs is decoded.
        EXPECT_EQ(plainLoads, ratio > 1 ? 0 : 1) << ratio;

        image->ReleasePixels();
        EXPECT_FALSE(image->HasDecodedPixels()) << ratio;
        EXPECT_FALSE(image->HasDecodedDoubleSize()) << ratio;
        EXPECT_EQ(image->GetWidth(), 4u) << "the size is known without the pixels";
        EXPECT_EQ(image->GetHeight(), 3u);

        QImage after = MakeSurface(QSize(6, 5), ratio);
        CSurfaceDC(after).DrawImage(*image, 1, 1);
        EXPECT_EQ(after, before) << ratio;
        EXPECT_EQ(plainLoads, ratio > 1 ? 0 : 2) << ratio;
        EXPECT_EQ(doubleLoads, ratio > 1 ? 2 : 0) << ratio;
    }
}

TEST(DrawingAtRatio, PixelsWithNothingToReadThemAgainFromStay) {
    // No source: the plain pixels are kept, only a double-size picture goes.
    const auto kept = Image::FromPng(Png(Solid(4, 3, Qt::red)));
    kept->SetDoubleSizeSource([] { return std::optional(Png(Checker(8, 6))); });
    QImage dense = MakeSurface(QSize(6, 5), 2);
    CSurfaceDC(dense).DrawImage(*kept, 0, 0);
    kept->ReleasePixels();
    EXPECT_TRUE(kept->HasDecodedPixels());
    EXPECT_FALSE(kept->HasDecodedDoubleSize());
    QImage plain = MakeSurface(QSize(6, 5), 1);
    CSurfaceDC(plain).DrawImage(*kept, 0, 0);
    EXPECT_EQ(At(plain, 3, 2), qRgb(255, 0, 0));

    // A source that has lost the picture, or holds another one, draws nothing rather than the
    // wrong pixels; the size stays what it was.
    for (const QImage& later : {QImage(), Solid(5, 3, Qt::blue)}) {
        const auto image = Image::FromPngHeader(Png(Solid(4, 3, Qt::red)),
                                                [later]() -> std::optional<std::vector<std::uint8_t>> {
                                                    if (later.isNull()) {
                                                        return std::nullopt;
                                                    }
                                                    return Png(later);
                                                });
        QImage surface = MakeSurface(QSize(6, 5), 1);
        CSurfaceDC(surface).DrawImage(*image, 0, 0);
        EXPECT_EQ(qAlpha(At(surface, 1, 1)), 0);
        EXPECT_EQ(image->GetWidth(), 4u);
    }
}

} // namespace
