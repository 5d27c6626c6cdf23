// quellmark-scan's command line and its two outputs, without a network.

#include "DeviceListFormat.h"
#include "ScanOptions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The two devices' descriptions and models differ in length, so the column widths come from
// different rows.
std::vector<ScannedDevice> TwoDevices() {
    return {{u"Living room", u"QM-500W", u"192.0.2.20", u"02-51-4D-00-00-20"},
            {u"Garage workshop, far end", u"QM-1200 AV", u"192.0.2.122", u"02-51-4D-00-00-22"}};
}

// Each column is as wide as its widest entry plus two spaces, and the last column is not padded:
// the description column is 24 + 2 = 26 wide. With no devices the header's own widths apply, and
// with the header off an empty list gives an empty string.
TEST(DeviceListFormatTest, TableAlignsColumnsUnderTheHeader) {
    EXPECT_EQ(DeviceListFormat::Table(TwoDevices()),
              "Description               Model       IP Address   MAC Address\n"
              "Living room               QM-500W     192.0.2.20   02-51-4D-00-00-20\n"
              "Garage workshop, far end  QM-1200 AV  192.0.2.122  02-51-4D-00-00-22\n");
    EXPECT_EQ(DeviceListFormat::Table({}), "Description  Model  IP Address  MAC Address\n");
    EXPECT_EQ(DeviceListFormat::Table(TwoDevices(), false),
              "Living room               QM-500W     192.0.2.20   02-51-4D-00-00-20\n"
              "Garage workshop, far end  QM-1200 AV  192.0.2.122  02-51-4D-00-00-22\n");
    EXPECT_EQ(DeviceListFormat::Table({}, false), "");
}

// Widths count terminal columns, not code units. "Küche" with the plug takes 6 + 2 = 8 columns and
// the two CJK characters take 4. Against the 11-column header the column is 13 wide, so they get 5
// and 9 spaces. The combining accent adds no column, while ESC, tab and U+0085 each become one
// question mark.
TEST(DeviceListFormatTest, TableShowsControlCharactersAsQuestionMarksAndAlignsByTerminalColumns) {
    std::vector<ScannedDevice> devices = {
        {u"K\u00fcche \U0001F50C", u"a\x1b[2Jb\tc\u0085", u"1.2.3.4", u"02-00-00-00-00-01"},
        {u"\u6771\u4eac", u"e\u0301", u"1.2.3.5", u"02-00-00-00-00-02"}};
    EXPECT_EQ(DeviceListFormat::Table(devices),
              "Description  Model      IP Address  MAC Address\n"
              "K\xC3\xBC"
              "che \xF0\x9F\x94\x8C     a?[2Jb?c?  1.2.3.4     02-00-00-00-00-01\n"
              "\xE6\x9D\xB1\xE4\xBA\xAC         e\xCC\x81          1.2.3.5     02-00-00-00-00-02\n");
}

TEST(DeviceListFormatTest, TableShowsBidiControlsAndLineSeparatorsAsQuestionMarks) {
    // Each would act on the terminal's line: reverse what follows it (U+202E, the isolates
    // U+2066 to U+2069, the marks), or break the row (U+2028, U+2029).
    const std::u16string description =
        u"abc\u202Egnp.exe \u2066x\u2067y\u2068z\u2069 \u200E\u200F\u061C\u202A\u202B\u202C\u202D \u2028\u2029";
    // With the header off, the single row is the whole table; each of the seven marks and both
    // separators becomes one question mark.
    const std::string table = DeviceListFormat::Table({{description, u"M", u"1.2.3.4", u"02-00-00-00-00-01"}}, false);
    EXPECT_EQ(table, "abc?gnp.exe ?x?y?z? ??????? ??  M  1.2.3.4  02-00-00-00-00-01\n");
}

TEST(DeviceListFormatTest, JsonHasTheFourKeysInOrderAndSurvivesAnyText) {
    std::vector<ScannedDevice> devices = TwoDevices();
    // A quote, a backslash, control characters, a character outside the BMP and a lone surrogate.
    devices.push_back({u"q\"b\\\n\x01\U0001F50C", std::u16string(1, char16_t(0xD800)) + u"x", u"", u""});

    std::string text = DeviceListFormat::Json(devices);
    // ordered_json keeps the keys in the order they appear in the text, which the key check
    // depends on.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text); // throws on invalid JSON or UTF-8
    ASSERT_EQ(parsed.size(), 3u);
    for (const auto& entry : parsed) {
        std::vector<std::string> keys;
        for (const auto& item : entry.items())
            keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"description", "model", "ip", "mac"}));
    }
    EXPECT_EQ(parsed[0]["mac"], "02-51-4D-00-00-20");
    // The character outside the BMP comes back as one four-byte UTF-8 sequence and the lone
    // surrogate as U+FFFD. The quote, backslash and control characters round-trip.
    EXPECT_EQ(parsed[2]["description"], "q\"b\\\n\x01\xF0\x9F\x94\x8C");
    EXPECT_EQ(parsed[2]["model"], "\xEF\xBF\xBDx");
    EXPECT_EQ(nlohmann::json::parse(DeviceListFormat::Json({})), nlohmann::json::array());
}

// The pointers are collected only after the program name is in place, since the insertion moves
// the strings.
struct Argv {
    std::vector<std::string> args;
    std::vector<char*> pointers;
    explicit Argv(const std::vector<const char*>& list) : args(list.begin(), list.end()) {
        args.insert(args.begin(), "quellmark-scan");
        for (std::string& arg : args)
            pointers.push_back(arg.data());
    }
    ScanOptions::ParseResult Parse() {
        return ScanOptions::Parse(static_cast<int>(pointers.size()), pointers.data());
    }
};

// Interfaces are taken from the long form with a separate or '=' value and from the short form
// with a separate or joined value, and they keep their order.
TEST(ScanOptionsTest, KeepsInterfacesInTheOrderGiven) {
    Argv args(
        {"--interface", "lo", "-j", "--interface=veth1", "-i", "eth0", "-ieth1", "--verbose", "--no-header"});
    auto parsed = args.Parse();
    ASSERT_EQ(parsed.action, ScanOptions::Action::Run) << parsed.error;
    EXPECT_EQ(parsed.options.interfaces, (std::vector<std::string>{"lo", "veth1", "eth0", "eth1"}));
    EXPECT_TRUE(parsed.options.json);
    EXPECT_TRUE(parsed.options.verbose);
    EXPECT_FALSE(parsed.options.header);

    // In a bundle of short flags, the -i at its end takes the next argument as its value; the
    // header stays on by default.
    Argv bundled({"-jvi", "lo"});
    parsed = bundled.Parse();
    ASSERT_EQ(parsed.action, ScanOptions::Action::Run) << parsed.error;
    EXPECT_EQ(parsed.options.interfaces, std::vector<std::string>{"lo"});
    EXPECT_TRUE(parsed.options.json && parsed.options.verbose && parsed.options.header);
}

TEST(ScanOptionsTest, UsageErrorsHaveOneLine) {
    // Plain vectors: an initializer_list inside a container would not outlive its statement.
    const std::vector<std::vector<const char*>> bad = {
        {"--interface"}, {"--interface="}, {"--json=yes"}, {"--frobnicate"},  {"lo"},       {"-x"},
        {"-i"},          {"-i", ""},       {"-jx"},        {"--no-header=1"}, {"--", "lo"}, {"-"},
    };
    for (const auto& list : bad) {
        Argv args(list);
        auto parsed = args.Parse();
        // args[1] names the first argument of the failing case.
        EXPECT_EQ(parsed.action, ScanOptions::Action::UsageError) << args.args[1];
        EXPECT_FALSE(parsed.error.empty());
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
    // Help is chosen after other options and also before an unknown one, so it wins over a usage
    // error.
    Argv help({"--json", "--help"});
    EXPECT_EQ(help.Parse().action, ScanOptions::Action::Help);
    Argv shortHelp({"-h", "--frobnicate"});
    EXPECT_EQ(shortHelp.Parse().action, ScanOptions::Action::Help);
    Argv version({"-V"});
    EXPECT_EQ(version.Parse().action, ScanOptions::Action::Version);
}

} // namespace
