// Glyph caches stay bounded whatever characters the texts bring: many distinct characters outside
// ASCII, measured or drawn, empty Qt's font cache from the event loop; ordinary texts never do,
// and text looks the same afterwards.

#include "DcTestSupport.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/qt/GlyphCacheBound.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>

using dctest::OffscreenDC;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedAllocator = true;
#else
constexpr bool kSanitizedAllocator = false;
#endif
#else
constexpr bool kSanitizedAllocator = false;
#endif

LOGFONT SwissFont(LONG height) {
    LOGFONT logFont;
    logFont.lfHeight = height;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfPitchAndFamily = FF_SWISS;
    return logFont;
}

// The first count characters outside ASCII that the font's own face has, so that no fallback face
// is searched for and the test does not depend on what else is installed.
std::u16string CharactersOf(const QFont& font, std::size_t count) {
    const QFontMetrics metrics(font);
    std::u16string text;
    for (char32_t c = 0xA1; c < 0xFFFF && text.size() < count; ++c) {
        if (!QChar::isSurrogate(c) && metrics.inFontUcs4(c)) {
            text.push_back(static_cast<char16_t>(c));
        }
    }
    return text;
}

// Starts every test from a clean-up, so that characters other tests drew do not count.
class GlyphCaches : public ::testing::Test {
protected:
    void SetUp() override {
        GlyphCacheBound::CleanUpNow();
        ASSERT_TRUE(font.CreateFontIndirect(&logFont));
        canvas.dc.SelectObject(&font);
        canvas.dc.SetBkMode(TRANSPARENT);
    }

    // Draws the text in lines of 32 characters, as a window full of labels would.
    void Draw(const std::u16string& text) {
        for (std::size_t at = 0; at < text.size(); at += 32) {
            RECT rect{0, 0, 2000, 60};
            canvas.dc.DrawText(std::u16string_view(text).substr(at, 32), &rect, DT_SINGLELINE | DT_NOPREFIX);
        }
    }

    const LOGFONT logFont = SwissFont(-48);
    CFont font;
    OffscreenDC canvas{2000, 60};
};

// Texts in ASCII or in a few hundred characters of any script, however often drawn, measured or
// written, leave the caches alone.
TEST_F(GlyphCaches, OrdinaryTextsNeverCleanUp) {
    const std::size_t before = GlyphCacheBound::CleanUps();
    std::u16string ascii;
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        ascii.push_back(c);
    }
    std::u16string cjk;
    for (char16_t c = 0x4E00; c < 0x4E00 + 300; ++c) {
        cjk.push_back(c);
    }
    const std::u16string accented = CharactersOf(*font.qfont(), 200);
    for (int round = 0; round < 20; ++round) {
        for (const std::u16string& text : {ascii, cjk, accented}) {
            Draw(text);
            canvas.dc.TextOut(0, 0, text);
            canvas.dc.GetTextExtent(text);
        }
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(GlyphCacheBound::CleanUps(), before);
}

// Enough distinct characters start one clean-up, from the event loop and not while drawing; the
// count starts again afterwards.
TEST_F(GlyphCaches, ManyDistinctCharactersCleanUpOnceFromTheEventLoop) {
    const std::size_t before = GlyphCacheBound::CleanUps();
    const std::u16string text = CharactersOf(*font.qfont(), GlyphCacheBound::kDistinctCharactersPerCleanUp);
    ASSERT_EQ(text.size(), GlyphCacheBound::kDistinctCharactersPerCleanUp) << "the face is too small";
    Draw(text.substr(0, text.size() - 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(GlyphCacheBound::CleanUps(), before) << "one character short";
    Draw(text);
    EXPECT_EQ(GlyphCacheBound::CleanUps(), before) << "never while drawing";
    QCoreApplication::processEvents();
    EXPECT_EQ(GlyphCacheBound::CleanUps(), before + 1);
    Draw(text.substr(0, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(GlyphCacheBound::CleanUps(), before + 1) << "counting starts again";
}

// The clean-up gives back what the glyphs took: the engines with their glyph data go.
TEST_F(GlyphCaches, CleanUpFreesTheGlyphData) {
    if (kSanitizedAllocator) {
        GTEST_SKIP() << "the sanitizer's allocator keeps no heap figures";
    }
    const auto heapInUse = [] { return static_cast<long>(mallinfo2().uordblks); };
    Draw(u"Quellmark"); // the font's engine is loaded before the first reading
    const long start = heapInUse();
    Draw(CharactersOf(*font.qfont(), GlyphCacheBound::kDistinctCharactersPerCleanUp - 1));
    const long drawn = heapInUse();
    ASSERT_GT(drawn - start, 512 * 1024) << "drawing that many glyphs should have cost memory";
    GlyphCacheBound::CleanUpNow();
    EXPECT_LT(heapInUse() - start, (drawn - start) / 4);
}

// Fonts resolved before a clean-up, and a context that selected one before, draw the same pixels
// afterwards.
TEST_F(GlyphCaches, TextLooksTheSameAfterACleanUp) {
    const auto draw = [this](CDC& dc) {
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.FillSolidRect(0, 0, 400, 60, kWhite);
        RECT rect{2, 2, 398, 58};
        dc.DrawText(u"Quellmark \u00e9\u00df \u0416 \u4e2d Wi-Fi", &rect, DT_SINGLELINE | DT_NOPREFIX);
        dc.TextOut(2, 10, u"\u00c5rhus 1.2");
    };
    OffscreenDC kept(400, 60);
    draw(kept.dc);
    const QImage before = kept.Pixels().copy();
    GlyphCacheBound::CleanUpNow();
    draw(kept.dc);
    EXPECT_EQ(kept.Pixels(), before);
    OffscreenDC fresh(400, 60);
    draw(fresh.dc);
    EXPECT_EQ(fresh.Pixels(), before);
}

} // namespace
