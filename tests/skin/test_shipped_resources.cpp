// The resources compiled into the program: every picture at its size and pixel format, every
// string-table entry with its text, the dialog templates, the icon and the cursor.
#include "platform/gdi/Image.h"
#include "platform/shell/Resources.h"
#include "resources/ResourceIds.h"

#include <QFile>
#include <QImage>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The PNG header as stored: the first chunk (IHDR) gives size, bit depth and colour type.
struct PngHeader {
    // Both dimensions are stored big-endian in the IHDR data, at byte offsets 16 and 20 of the
    // file; bit depth and colour type are the single bytes at 24 and 25.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0; // 2 RGB, 6 RGBA
};

// Returns nothing unless the bytes start with the eight-byte PNG signature and the first chunk's
// type at offsets 12 to 15 reads IHDR; 29 bytes is the least that holds signature (8), chunk
// length (4), type (4) and the 13 IHDR data bytes, so every index read below is in range.
std::optional<PngHeader> ReadPngHeader(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 29 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()) ||
        std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") {
        return std::nullopt;
    }
    // Reads four bytes most significant first, e.g. 00 00 02 99 gives 2 * 256 + 153 = 665.
    const auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    return PngHeader{be32(16), be32(20), bytes[24], bytes[25]};
}

// The colour-type codes as IHDR stores them, so a PictureCase compares directly with
// PngHeader::colourType.
constexpr int kRgb = 2;
constexpr int kRgba = 6;

struct PictureCase {
    int id;
    std::uint32_t width;
    std::uint32_t height;
    int colourType;
};

// Lets gtest name a failing case by its resource id instead of printing the struct's raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << "PNG " << c.id;
}

class ShippedPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ShippedPictureTest, HasItsSizeAndPixelFormat) {
    const PictureCase& c = GetParam();
    // The resource type is the UTF-16 text "PNG"; a missing resource stops this case at the
    // assertion below, with its id in the message.
    const auto bytes = LoadResourceData(c.id, u"PNG");
    ASSERT_TRUE(bytes.has_value()) << c.id;
    const auto header = ReadPngHeader(*bytes);
    ASSERT_TRUE(header.has_value()) << c.id;
    EXPECT_EQ(header->width, c.width);
    EXPECT_EQ(header->height, c.height);
    // Every shipped picture must have 8 bits per channel, whatever its colour type.
    EXPECT_EQ(header->bitDepth, 8);
    EXPECT_EQ(header->colourType, c.colourType);
    // Beyond the header, the bytes must also decode through the program's own Image loader to the
    // same size.
    const auto image = Image::FromPng(*bytes);
    EXPECT_EQ(image->GetWidth(), c.width);
    EXPECT_EQ(image->GetHeight(), c.height);
}

// The last argument names each case by its id, e.g.
// Skin/ShippedPictureTest.HasItsSizeAndPixelFormat/129; only 165 and 166 are expected without an
// alpha channel.
INSTANTIATE_TEST_SUITE_P(Skin, ShippedPictureTest,
                         ::testing::Values(PictureCase{129, 665, 464, kRgba},
                                           PictureCase{130, 665, 56, kRgba}, PictureCase{132, 40, 17, kRgba},
                                           PictureCase{133, 40, 17, kRgba}, PictureCase{134, 40, 17, kRgba},
                                           PictureCase{135, 27, 17, kRgba}, PictureCase{136, 27, 17, kRgba},
                                           PictureCase{137, 27, 17, kRgba}, PictureCase{160, 98, 23, kRgba},
                                           PictureCase{161, 98, 23, kRgba}, PictureCase{162, 98, 23, kRgba},
                                           PictureCase{163, 98, 23, kRgba}, PictureCase{165, 562, 34, kRgb},
                                           PictureCase{166, 611, 34, kRgb}, PictureCase{167, 49, 20, kRgba},
                                           PictureCase{168, 49, 20, kRgba}, PictureCase{169, 49, 20, kRgba},
                                           PictureCase{170, 49, 20, kRgba}),
                         [](const auto& info) { return std::to_string(info.param.id); });

// Alpha of a picture's pixel, straight (not premultiplied).
int AlphaAt(int id, const char16_t* type, int x, int y) {
    // A missing resource gives -1, which no alpha equals, so the callers' equality checks fail
    // instead of passing by accident.
    const auto bytes = LoadResourceData(id, type);
    if (!bytes) {
        return -1;
    }
    const auto image = Image::FromPng(*bytes);
    return qAlpha(image->qimage().pixel(x, y));
}

TEST(ShippedPictures, CloseCrossStaysInsideTheVisibleMiddle) {
    // The 40-pixel close faces show in a 28-pixel window, centred: columns 0 to 5 and 34 to 39
    // are never seen, so nothing may be drawn there.
    for (const int id : {132, 133, 134}) {
        // All 17 rows of each face are checked.
        for (int y = 0; y < 17; ++y) {
            // Six columns on each side, since (40 - 28) / 2 = 6.
            for (const int x : {0, 1, 2, 3, 4, 5, 34, 35, 36, 37, 38, 39}) {
                EXPECT_EQ(AlphaAt(id, u"PNG", x, y), 0) << id << " at " << x << "," << y;
            }
        }
    }
}

TEST(ShippedPictures, ButtonFacesHaveTransparentCorners) {
    // Only the top-left pixel is checked, for both the 98 by 23 and the 49 by 20 faces.
    for (const int id : {160, 161, 162, 163, 167, 168, 169, 170}) {
        EXPECT_EQ(AlphaAt(id, u"PNG", 0, 0), 0) << id;
    }
}

TEST(ShippedPictures, FacesOfOneButtonDiffer) {
    // Each inner list holds the faces of one button; faces are compared only within their own
    // list.
    const std::vector<std::vector<int>> buttons = {
        {133, 132, 134}, {136, 135, 137}, {163, 162, 160, 161}, {170, 169, 167, 168}};
    for (const auto& faces : buttons) {
        for (std::size_t i = 0; i < faces.size(); ++i) {
            // Each unordered pair once: 3 + 3 + 6 + 6 = 18 comparisons in all.
            for (std::size_t j = i + 1; j < faces.size(); ++j) {
                // The optionals themselves are compared, so two absent faces compare equal and
                // fail the check.
                EXPECT_NE(LoadResourceData(faces[i], u"PNG"), LoadResourceData(faces[j], u"PNG"))
                    << faces[i] << " and " << faces[j];
            }
        }
    }
}

TEST(ShippedIcon, IsA64PixelRgbaPng) {
    // The icon is stored under the type ICON, yet its bytes must still be a PNG; the bit depth is
    // not checked here.
    const auto bytes = LoadResourceData(res::kIconProgram, u"ICON");
    ASSERT_TRUE(bytes.has_value());
    const auto header = ReadPngHeader(*bytes);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->width, 64u);
    EXPECT_EQ(header->height, 64u);
    EXPECT_EQ(header->colourType, kRgba);
}

TEST(ShippedCursor, IsA32PixelHandWithItsHotSpotOnTheFingerTip) {
    const auto bytes = LoadResourceData(res::kCursorHand, u"CURSOR");
    ASSERT_TRUE(bytes.has_value());
    const auto header = ReadPngHeader(*bytes);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->width, 32u);
    EXPECT_EQ(header->height, 32u);
    EXPECT_EQ(header->colourType, kRgba);

    // The hot spot is kept beside the cursor as a Qt resource holding the text "x,y"; trimmed
    // drops surrounding whitespace such as a final line break.
    QFile hotspot(QStringLiteral(":/res/CURSOR/138.hotspot"));
    ASSERT_TRUE(hotspot.open(QIODevice::ReadOnly));
    EXPECT_EQ(hotspot.readAll().trimmed(), QByteArray("5,0"));
    // The tip is the topmost drawn pixel, right at the hot spot.
    EXPECT_GT(AlphaAt(res::kCursorHand, u"CURSOR", 5, 0), 128);
    // The top-left corner, five columns left of the hot spot, must stay transparent.
    EXPECT_EQ(AlphaAt(res::kCursorHand, u"CURSOR", 0, 0), 0);
}

TEST(ShippedStringTable, HoldsEveryEntryWithItsText) {
    // An ordered map, so the entries are checked and reported in id order.
    const std::map<UINT, std::u16string> entries = {
        {101, u"630,3,27,18"},
        {102, u"600,3,27,18"},
        {103, u"40,480,98,23"},
        {104, u"606,129,20,343"},
        {105, u"43"},
        {106, u"130"},
        {107, u"Quellmark"},
        {200, u"Open"},
        {201, u"Exit"},
        {202, u"Description"},
        {203, u"Mode NO."},
        {204, u"IP Address"},
        {205, u"MAC Address"},
        {206, u"Connect"},
        {207, u"Wireless powerline devices in your local network:"},
        {300, u"48,105,150,24"},
        {301, u"198,105,150,24"},
        {302, u"295,105,150,24"},
        {303, u"400,105,150,24"},
        {304, u"545,105,100,24"},
        {305, u"45,70,500,30"},
        {400, u"0,0,0"},
        {500, u"14"},
        {1005, u"10"},
        {1025, u"Arial"},
        {1030, u"12"},
        {1033, u"93,143,202"},
        {2000, u"5,10,150,24"},
        {2001, u"154,10,100,24"},
        {2002, u"252,10,100,24"},
        {2003, u"359,10,120,24"},
        {2004, u"502,7,49,20"},
    };
    for (const auto& [id, text] : entries) {
        // Compared with == inside EXPECT_TRUE, so a failure reports the entry id rather than the
        // two UTF-16 strings.
        EXPECT_TRUE(LoadStringResource(id) == text) << "entry " << id;
    }
}

nlohmann::json LoadTemplate(int id) {
    // A template is stored as JSON text under the type DIALOG.
    const auto bytes = LoadResourceData(id, u"DIALOG");
    if (!bytes) {
        // A missing template gives a null json value, which every caller rejects with
        // ASSERT_FALSE(is_null()); malformed text makes parse throw, failing the calling test.
        return {};
    }
    return nlohmann::json::parse(bytes->begin(), bytes->end());
}

std::uint32_t Number(const nlohmann::json& value) {
    // A style may be a JSON string; base 0 lets stoul read a 0x prefix as hex, a leading 0 as
    // octal and anything else as decimal, and text that is not a number throws.
    if (value.is_string()) {
        return static_cast<std::uint32_t>(std::stoul(value.get<std::string>(), nullptr, 0));
    }
    // Otherwise the value must be a JSON number that fits in uint32.
    return value.get<std::uint32_t>();
}

struct ControlCase {
    int id;
    const char* kind;
};

// An ASSERT here leaves only this helper, so the calling test goes on after a missing or mis-sized
// control list.
void ExpectControls(const nlohmann::json& dialog, const std::vector<ControlCase>& expected) {
    ASSERT_TRUE(dialog.contains("controls"));
    const auto& controls = dialog["controls"];
    // Count and order must both match: expected entry i is checked against control i.
    ASSERT_EQ(controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(controls[i]["id"].get<int>(), expected[i].id);
        EXPECT_EQ(controls[i]["class"].get<std::string>(), expected[i].kind) << expected[i].id;
        EXPECT_EQ(controls[i]["rect"].size(), 4u) << expected[i].id;
        // Every control must carry WS_CHILD.
        EXPECT_NE(Number(controls[i]["style"]) & WS_CHILD, 0u) << expected[i].id;
    }
}

TEST(ShippedDialogs, MainWindowTemplate) {
    const nlohmann::json dialog = LoadTemplate(res::kDialogMainWindow);
    ASSERT_FALSE(dialog.is_null());
    // The id stored inside the template is checked, not only the id it was loaded under.
    EXPECT_EQ(dialog["id"].get<int>(), 102);
    EXPECT_EQ(Number(dialog["style"]), 0x90000048u);
    EXPECT_EQ(Number(dialog["exStyle"]), WS_EX_APPWINDOW);
    EXPECT_EQ(dialog["rect"], nlohmann::json({0, 0, 665, 520}));
    ExpectControls(dialog, {{1000, "button"},
                            {1001, "button"},
                            {1012, "button"},
                            {1013, "static"},
                            {1014, "static"},
                            {1015, "static"},
                            {1016, "static"},
                            {1017, "static"},
                            {1018, "scrollbar"},
                            {1025, "static"}});
    // Index 8 is control 1018, the scroll bar; bit 0 of its style is SBS_VERT.
    EXPECT_EQ(Number(dialog["controls"][8]["style"]) & 1u, 1u) << "the scroll bar is vertical";
}

TEST(ShippedDialogs, RowPanelTemplateIsAHiddenChild) {
    const nlohmann::json dialog = LoadTemplate(res::kDialogRowPanel);
    ASSERT_FALSE(dialog.is_null());
    EXPECT_EQ(dialog["id"].get<int>(), 164);
    const std::uint32_t style = Number(dialog["style"]);
    EXPECT_NE(style & WS_CHILD, 0u);
    // The panel template must start hidden.
    EXPECT_EQ(style & WS_VISIBLE, 0u);
    ExpectControls(
        dialog, {{1019, "static"}, {1020, "static"}, {1021, "static"}, {1022, "static"}, {1023, "button"}});
    // Index 4 is control 1023, the panel's only button.
    const std::uint32_t button = Number(dialog["controls"][4]["style"]);
    EXPECT_NE(button & WS_TABSTOP, 0u);
    // BS_TYPEMASK isolates the button type, and BS_PUSHBUTTON is 0, so no other type bit may be
    // set.
    EXPECT_EQ(button & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST(LoadResourceData, MissingResourceIsNullopt) {
    // Lookups are exact: the type in lower case, an id with no picture and a longer type name all
    // give no data.
    EXPECT_FALSE(LoadResourceData(129, u"png").has_value());
    EXPECT_FALSE(LoadResourceData(131, u"PNG").has_value());
    EXPECT_FALSE(LoadResourceData(102, u"DIALOGS").has_value());
}

} // namespace
