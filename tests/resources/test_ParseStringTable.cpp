// The string table's source as both backends read it: ids, comments, escapes and UTF-8, and what
// a hand-edited file may get wrong.
#include "platform/shell/Resources.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>

namespace {

using Table = std::map<UINT, std::u16string>;

Table Parse(std::string_view text) {
    const auto parsed = ParseStringTable(text);
    return Table(parsed.begin(), parsed.end());
}

struct TableCase {
    const char* name;
    std::string_view source;
    Table expected;
};

void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseStringTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(ParseStringTableTest, ReadsWhatTheLinesSay) {
    EXPECT_EQ(Parse(GetParam().source), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseStringTableTest,
    ::testing::Values(
        TableCase{"EntriesAndComments", "# comment\n\n101\tOpen\n#102\tNo\n200\tExit\n", {{101, u"Open"}, {200, u"Exit"}}},
        TableCase{"LaterLineWins", "5\tfirst\n5\tsecond", {{5, u"second"}}},
        TableCase{"CrLfAndNoFinalNewline", "1\ta\r\n2\tb\r", {{1, u"a"}, {2, u"b"}}},
        TableCase{"ByteOrderMarkIsNoText", "\xEF\xBB\xBF" "7\tx", {{7, u"x"}}},
        TableCase{"IdWithBlanksAndPlus", " 8 \ta\n+9\tb\n0\tzero", {{8, u"a"}, {9, u"b"}, {0, u"zero"}}},
        TableCase{"BadIdsAreSkipped", "65536\tbig\n-1\tneg\n0x10\thex\n1 2\tgap\n\tnone\nx\ty\n65535\tlast",
                  {{65535, u"last"}}},
        TableCase{"EmptyTextIsNoEntry", "3\t\n4\t\\", {{4, u"\\"}}},
        TableCase{"Escapes", "1\ta\\tb\\nc\\\\d\n2\t\\q\\\n3\t\\\\n", {{1, u"a\tb\nc\\d"}, {2, u"\\q\\"}, {3, u"\\n"}}},
        TableCase{"TabsAfterTheFirstBelongToTheText", "1\ta\tb", {{1, u"a\tb"}}},
        TableCase{"Utf8", "1\tGr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", {{1, u"Grüße € \U0001F600"}}},
        // Each byte that does not belong to a valid sequence is one U+FFFD: a cut sequence, a
        // stray continuation byte, an overlong form, an encoded surrogate, a byte never used.
        TableCase{"BrokenUtf8", "1\t\xE2\x82|\x80|\xC0\xAF|\xED\xA0\x80|\xFF|\xF4\x90\x80\x80",
                  {{1, u"\uFFFD\uFFFD|\uFFFD|\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD|\uFFFD\uFFFD\uFFFD\uFFFD"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
