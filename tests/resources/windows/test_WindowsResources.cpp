// The program's resources as Windows resources: every one the program loads is found by the Win32
// backend with the bytes of its source in resources/ (the menu as the menu compiler writes it for
// the Qt build, the string table as ParseStringTable reads it), and the icon and cursor load as
// Windows icons and cursors.
#include "MenuTemplateCompiler.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/shell/Resources.h"
#include "resources/ResourceIds.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Reads the file in binary from the source tree so its bytes can be compared exactly with a
// resource's bytes; a missing file records a failure but still returns an empty vector, so the
// comparison that follows fails too.
std::vector<std::uint8_t> SourceFile(const std::string& path) {
    std::ifstream file(QUELLMARK_SOURCE_DIR "/" + path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Copies the bytes into a std::string one for one, with no decoding, for the parsers that take
// text.
std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Each id names two files: resources/png/<id>.png and resources/png/<id>@2x.png. Both are loaded
// under res::kTypePng.
constexpr int kPictures[] = {
    res::kImageBody,          res::kImageBanner,           res::kImageCloseHover,     res::kImageCloseNormal,
    res::kImageClosePressed,  res::kImageMinimiseHover,    res::kImageMinimiseNormal, res::kImageMinimisePressed,
    res::kImageRescanPressed, res::kImageRescanDisabled,   res::kImageRescanHover,    res::kImageRescanNormal,
    res::kImageRowNormal,     res::kImageRowHover,         res::kImageConnectPressed, res::kImageConnectDisabled,
    res::kImageConnectHover,  res::kImageConnectNormal};

// For every picture, the single-size and the double-size resource must both hold exactly the bytes
// of their file.
TEST(WindowsResources, PicturesAndTheirDoubleSizeDrawingsAreTheFiles) {
    for (const int id : kPictures) {
        const std::string name = "resources/png/" + std::to_string(id);
        EXPECT_EQ(LoadResourceData(id, res::kTypePng), SourceFile(name + ".png")) << id;
        EXPECT_EQ(LoadDoubleSizeResourceData(id, res::kTypePng), SourceFile(name + "@2x.png")) << id;
    }
    // An id the test expects to have no PNG resource gives an empty optional, not an empty byte
    // vector.
    EXPECT_FALSE(LoadResourceData(131, res::kTypePng).has_value());
    // The main dialog exists as a DIALOG resource (the next test loads it), yet it has no
    // double-size form, so asking for one gives no value.
    EXPECT_FALSE(LoadDoubleSizeResourceData(res::kDialogMainWindow, u"DIALOG").has_value());
}

TEST(WindowsResources, MenuIsTheTemplateTheMenuCompilerWrites) {
    // The compiler's output for the menu source must equal the MENU resource byte for byte.
    // Windows then loads that same template.
    const auto compiled = menucompiler::CompileMenuSource(Text(SourceFile("resources/menus/159.menu")));
    ASSERT_TRUE(compiled.ok) << compiled.error;
    EXPECT_EQ(LoadResourceData(res::kMenuTray, u"MENU"), compiled.bytes);

    // And Windows reads it as the tray's popup: one submenu holding Open and Exit.
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(res::kMenuTray));
    ASSERT_TRUE(menu);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_TRUE(popup);
    // Exactly two items, in order: Open first, then Exit.
    EXPECT_EQ(GetMenuItemCount(popup), 2);
    EXPECT_EQ(GetMenuItemID(popup, 0), static_cast<UINT>(res::kCmdOpen));
    EXPECT_EQ(GetMenuItemID(popup, 1), static_cast<UINT>(res::kCmdExit));
    DestroyMenu(menu);
}

// Compares the dialog's own fields, then each control in order, and compares rectangles with
// EqualRect. The control counts are asserted equal first, so the loop never indexes past the
// shorter list. A failed assert returns only from this helper.
void ExpectSameTemplate(const DialogTemplate& a, const DialogTemplate& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.exStyle, b.exStyle);
    EXPECT_TRUE(EqualRect(&a.rect, &b.rect));
    EXPECT_TRUE(a.fontFace == b.fontFace && a.fontPoints == b.fontPoints && a.caption == b.caption);
    ASSERT_EQ(a.controls.size(), b.controls.size());
    for (std::size_t i = 0; i < a.controls.size(); ++i) {
        const DialogControlTemplate& x = a.controls[i];
        const DialogControlTemplate& y = b.controls[i];
        // All the fields of one control sit in a single expectation, so a mismatch reports the
        // control's index.
        EXPECT_TRUE(x.id == y.id && x.className == y.className && x.style == y.style && x.exStyle == y.exStyle &&
                    EqualRect(&x.rect, &y.rect) && x.text == y.text)
            << "control " << i;
    }
}

// For each dialog, the resource must hold the JSON file's bytes. The template that Load builds
// from the resource must then match the one Parse builds from the file.
TEST(WindowsResources, DialogTemplatesAreOurPixelTemplates) {
    struct Case {
        int id;
        std::size_t controls;
    };
    for (const Case& c : {Case{res::kDialogMainWindow, 10}, Case{res::kDialogRowPanel, 5}}) {
        const auto source = SourceFile("resources/dialog/" + std::to_string(c.id) + ".json");
        EXPECT_EQ(LoadResourceData(c.id, u"DIALOG"), source) << c.id;
        const auto fromSource = DialogTemplate::Parse(source);
        const auto loaded = DialogTemplate::Load(c.id);
        // Both are asserted, because both are dereferenced below.
        ASSERT_TRUE(fromSource && loaded) << c.id;
        ExpectSameTemplate(*loaded, *fromSource);
        EXPECT_EQ(loaded->controls.size(), c.controls) << c.id;
    }
    // The main window's rectangle is checked against fixed values, so a change to its size in the
    // source shows up here.
    const RECT window{0, 0, 665, 520};
    EXPECT_TRUE(EqualRect(&DialogTemplate::Load(res::kDialogMainWindow)->rect, &window));
    // An id with no dialog resource gives no template at all.
    EXPECT_FALSE(DialogTemplate::Load(9999).has_value());
}

// Every entry of a table, and nothing else: no id in 0..65535 that the table lacks has a text.
void ExpectStringTable(const std::unordered_map<UINT, std::u16string>& table, UINT first, UINT last) {
    // An empty table would mean the file was not read. Without this check, the loop would only
    // confirm that no id has a text.
    ASSERT_FALSE(table.empty());
    // UINT is wider than 16 bits, so id can reach 65536. The loop therefore ends even when last is
    // 65535.
    for (UINT id = first; id <= last; ++id) {
        const auto entry = table.find(id);
        const std::u16string expected = entry == table.end() ? std::u16string() : entry->second;
        // An id the table lacks must load as an empty string, so an empty result stands for "no
        // entry".
        EXPECT_TRUE(LoadStringResource(id) == expected) << "entry " << id;
    }
}

TEST(WindowsResources, StringTableHoldsWhatParseStringTableReads) {
    // The program's own table covers ids 0 through 2999.
    ExpectStringTable(ParseStringTable(Text(SourceFile("resources/strings.txt"))), 0, 2999);
    // The tests' own table (ids from 3000, compiled by the same script writer): characters
    // beyond ASCII and the BMP, escapes, quotes, odd ids.
    const auto fixture = ParseStringTable(Text(SourceFile("tests/resources/fixture/strings.txt")));
    // These spot checks show the fixture parsed as intended before its whole range is compared
    // with the resources.
    EXPECT_EQ(fixture.at(3000), u"Grüße aus Köln: Ä Ö Ü ß é ñ € – “quoted”");
    EXPECT_EQ(fixture.at(3002), u"beyond the BMP: \U0001F600 \U0001D11E");
    EXPECT_EQ(fixture.at(3003), u"tab\there, line\nbreak, backslash \\ and an unknown \\q escape");
    // The fixture range runs to the highest 16-bit id, so any stray text above 3000 would be
    // caught.
    ExpectStringTable(fixture, 3000, 65535);
}

struct ImageSize {
    int width = 0;
    int height = 0;
};

// Reads the width and height of the colour bitmap. If GetObjectW fails, the value-initialised
// zeros remain, and the size checks fail.
ImageSize ColourBitmapSize(const ICONINFO& info) {
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    return {bitmap.bmWidth, bitmap.bmHeight};
}

TEST(WindowsResources, IconHasEveryDrawnSize) {
    ASSERT_TRUE(LoadResourceData(res::kIconProgram, u"ICON").has_value());
    // Each requested size must yield an icon whose colour bitmap has exactly that width and
    // height.
    for (const int size : {16, 24, 32, 48, 64, 256}) {
        HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(res::kIconProgram),
                                                   IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_TRUE(icon) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info)) << size;
        EXPECT_TRUE(info.fIcon);
        const ImageSize found = ColourBitmapSize(info);
        EXPECT_EQ(found.width, size);
        EXPECT_EQ(found.height, size);
        // GetIconInfo hands back bitmaps that the caller owns, so both are deleted along with the
        // icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(WindowsResources, CursorHasItsHotSpot) {
    ASSERT_TRUE(LoadResourceData(res::kCursorHand, u"CURSOR").has_value());
    // The hotspot file holds "x,y". Each side of the comma is read with std::stoi.
    const std::string hotspot = Text(SourceFile("resources/cursor/138.hotspot"));
    const std::size_t comma = hotspot.find(',');
    ASSERT_NE(comma, std::string::npos);
    HCURSOR cursor = static_cast<HCURSOR>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(res::kCursorHand),
                                                     IMAGE_CURSOR, 32, 32, LR_DEFAULTCOLOR));
    ASSERT_TRUE(cursor);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    // fIcon is false for a cursor.
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, static_cast<DWORD>(std::stoi(hotspot.substr(0, comma))));
    EXPECT_EQ(info.yHotspot, static_cast<DWORD>(std::stoi(hotspot.substr(comma + 1))));
    const ImageSize found = ColourBitmapSize(info);
    EXPECT_EQ(found.width, 32);
    EXPECT_EQ(found.height, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyCursor(cursor);
}

} // namespace
