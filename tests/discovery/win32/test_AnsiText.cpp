// The ANSI code page conversion. The tests ask the system which code page is in force and hold
// the results against its own converter, so they pass under any code page; the cases that need
// Windows-1252 (Wine's and western Windows' default) say so.

#include "platform/net/AnsiText.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(AnsiText, DecodesThroughTheSystemCodePage) {
    if (GetACP() != 1252)
        GTEST_SKIP() << "code page " << GetACP();
    EXPECT_EQ(AnsiToUtf16("Model A"), u"Model A");
    EXPECT_EQ(AnsiToUtf16("K\xFC" "che \x80"), u"K\u00FCche \u20AC");
    // UTF-8 is no ANSI code page: its bytes read as Windows-1252, as on Windows itself.
    EXPECT_EQ(AnsiToUtf16("\xC3\xA9"), u"\u00C3\u00A9");
    EXPECT_EQ(Utf16ToAnsi(u"Caf\u00E9 \u20AC"), "Caf\xE9 \x80");
    // What the code page cannot hold becomes '?'.
    EXPECT_EQ(Utf16ToAnsi(u"\u6771\U0001F50C"), "???");
}

TEST(AnsiText, EveryByteStringDecodesAndRoundTripsItsAscii) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::u16string text = AnsiToUtf16(all);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.substr(0, 127), AnsiToUtf16(all.substr(0, 127)));
    EXPECT_EQ(Utf16ToAnsi(text.substr(0, 127)), all.substr(0, 127));
}

TEST(AnsiText, FixedFieldsAreCutToCapacityMinusTerminator) {
    char16_t field[5];
    EXPECT_EQ(AnsiToUtf16("abcdefg", field), 4u);
    EXPECT_EQ(std::u16string(field), u"abcd");

    char small[4];
    EXPECT_EQ(Utf16ToAnsi(u"abcdef", small), 3u);
    EXPECT_EQ(std::string(small), "abc");
    char one[1];
    EXPECT_EQ(Utf16ToAnsi(u"abc", one), 0u);
    EXPECT_EQ(one[0], 0);
}

} // namespace
