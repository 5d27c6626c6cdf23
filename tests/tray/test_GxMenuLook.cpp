// What the owner-drawn popup measures and draws, seen through the tracked popup's pixels.
#include "MenuTestSupport.h"
#include "PopupCapture.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/SystemMetrics.h"

#include <gtest/gtest.h>

namespace {

// P and E are short aliases for the template flags, so that the template rows stay readable.
constexpr WORD P = MF_POPUP;
constexpr WORD E = MF_END;
constexpr COLORREF kWhite = RGB(255, 255, 255);
// SetColours installs these as COLOR_HIGHLIGHT and COLOR_MENUTEXT, so the pixel checks compare
// against known values.
constexpr COLORREF kHighlight = RGB(10, 36, 106);
constexpr COLORREF kText = RGB(0, 0, 0);

// Popup items: 0 "Open", 1 separator, 2 "Checked" (checked), 3 "Grayed" (grayed).
std::vector<std::uint8_t> LookTemplate() {
    // P | E on "Look" makes it the last top-level item. E on "Grayed" closes the popup. Flags 0,
    // id 0 and an empty text give the separator.
    return MenuTemplate({{P | E, 0, u"Look"},
                         {0, 1, u"Open"},
                         {0, 0, u""},
                         {MF_CHECKED, 2, u"Checked"},
                         {E | MF_GRAYED, 3, u"Grayed"}});
}

class GxMenuLook : public ::testing::Test {
protected:
    // The flat look needs both process-wide switches at 1, as the last test shows. SetUp makes
    // flat the default for every test, and TearDown puts the saved values back for later tests.
    void SetUp() override {
        m_savedDistinct = GxMenu::FlatStyleDistinctFace;
        m_savedSame = GxMenu::FlatStyleSameFace;
        GxMenu::FlatStyleDistinctFace = 1;
        GxMenu::FlatStyleSameFace = 1;
    }
    void TearDown() override {
        GxMenu::FlatStyleDistinctFace = m_savedDistinct;
        GxMenu::FlatStyleSameFace = m_savedSame;
        // The palette and resolution overrides are cleared so that later tests measure and draw
        // against the normal display.
        DisplayDevice::SetPaletteDeviceForTesting(false);
        DisplayDevice::SetResolutionForTesting(0, 0);
    }

    // face: COLOR_3DFACE, menu: COLOR_MENU.
    void SetColours(COLORREF face, COLORREF menu) {
        // Fixing the highlight and text colours as well leaves no pixel check dependent on the
        // desktop's own scheme.
        m_colours.Set({{COLOR_3DFACE, face},
                       {COLOR_MENU, menu},
                       {COLOR_HIGHLIGHT, kHighlight},
                       {COLOR_MENUTEXT, kText}});
    }

    PopupCapture Open(const std::vector<UINT>& keys) {
        // Open tracks the "Look" popup at position 0, not the bar. Each call loads the template
        // again into m_menu.
        EXPECT_TRUE(m_menu.LoadMenuIndirect(LookTemplate()));
        return TrackAndCapture(*m_menu.GetSubMenu(0), keys);
    }

    GxMenu m_menu;

private:
    gui_test::DesktopColours m_colours;
    // Both values are overwritten in SetUp before anything reads them.
    int m_savedDistinct = 1;
    int m_savedSame = 0;
};

TEST_F(GxMenuLook, LightenColorMovesEachChannelTowardsWhite) {
    // Each channel moves the fraction of its distance to 255: for example 212 + 0.35 × 43 =
    // 227.05, which becomes 227. The same step gives 224 for 208 and 219 for 200.
    EXPECT_EQ(GxMenu::LightenColor(0.35, RGB(212, 208, 200)), RGB(227, 224, 219));
    EXPECT_EQ(GxMenu::LightenColor(1.0, RGB(1, 2, 3)), kWhite);
    EXPECT_EQ(GxMenu::LightenColor(0.0, RGB(1, 2, 3)), RGB(1, 2, 3));
    // A fraction above 1 does not clamp to white; it leaves the colour as it was.
    EXPECT_EQ(GxMenu::LightenColor(1.5, RGB(1, 2, 3)), RGB(1, 2, 3));
}

TEST_F(GxMenuLook, ItemsAreNineteenPixelsOrAMenuLineAndSeparatorsHalfOfIt) {
    // Running at 96 and at 144 dpi changes SM_CYMENU. Items take the larger of a menu line and 19,
    // and a separator takes half a line in integer division. For example, a line of 27 gives items
    // 27 high and a separator 13 high.
    for (const int dpi : {96, 144}) {
        DisplayDevice::SetResolutionForTesting(dpi, dpi);
        const int line = GetSystemMetrics(SM_CYMENU);
        const PopupCapture capture = Open({});
        ASSERT_EQ(capture.itemRects.size(), 4u);
        EXPECT_EQ(CRect(capture.itemRects[0]).Height(), std::max(line, 19)) << dpi;
        EXPECT_EQ(CRect(capture.itemRects[1]).Height(), line / 2) << dpi;
        EXPECT_EQ(CRect(capture.itemRects[3]).Height(), std::max(line, 19)) << dpi;
    }
}

// The measured width is the text's extent in a 12-pixel Arial at normal weight, plus 33 for the
// two icon cells. The test rebuilds that font on a memory DC to compute the text part.
TEST_F(GxMenuLook, ItemWidthIsTheTextAndTwoIconCells) {
    ASSERT_TRUE(m_menu.LoadMenuIndirect(LookTemplate()));
    auto* popup = dynamic_cast<GxMenu*>(m_menu.GetSubMenu(0));
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_MENU;
    measure.itemID = 2;
    // Position 2 is "Checked". Its item data is the pointer to its record, which MeasureItem reads
    // the text from.
    measure.itemData = MenuItemData(*popup, 2, MF_BYPOSITION);
    popup->MeasureItem(&measure);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    LOGFONT logFont;
    logFont.lfHeight = -12;
    logFont.lfWeight = FW_NORMAL;
    const std::u16string_view face = u"Arial";
    std::copy(face.begin(), face.end(), logFont.lfFaceName);
    CFont font;
    font.CreateFontIndirect(&logFont);
    dc.SelectObject(&font);
    EXPECT_EQ(static_cast<LONG>(measure.itemWidth), dc.GetTextExtent(u"Checked").cx + 33);
}

// With equal face and menu colours, the flat look paints the item white and paints the left strip
// in the face colour lightened by 35 %.
TEST_F(GxMenuLook, FlatLookWithEqualColoursHasAWhiteBackgroundAndALighterStrip) {
    const COLORREF face = RGB(212, 208, 200);
    SetColours(face, face);
    const PopupCapture capture = Open({VK_DOWN});
    ASSERT_EQ(capture.shots.size(), 2u);
    const gui_test::Picture& idle = capture.shots[0];
    const RECT open = capture.itemRects[0];
    EXPECT_EQ(PixelAt(idle, open.left + 10, open.top + 3), GxMenu::LightenColor(0.35, face)); // strip
    EXPECT_EQ(PixelAt(idle, open.right - 3, open.top + 3), kWhite);                           // background
    // x = 10 lies inside the strip and x = 21 is already white, which bounds the strip's width.
    EXPECT_EQ(PixelAt(idle, open.left + 21, open.top + 3), kWhite); // the strip is icon cell + 5 wide
    // Selected: the whole item filled 85 % towards white from the highlight and framed with it.
    const gui_test::Picture& selected = capture.shots[1];
    // A selected item is framed in the highlight colour, so its top-left and bottom-right corners
    // are both the highlight.
    EXPECT_EQ(PixelAt(selected, open.left, open.top), kHighlight);
    EXPECT_EQ(PixelAt(selected, open.right - 1, open.bottom - 1), kHighlight);
    EXPECT_EQ(PixelAt(selected, open.left + 10, open.top + 3), GxMenu::LightenColor(0.85, kHighlight));
    // The separator's line starts four pixels right of the strip.
    const CRect separator = capture.itemRects[1];
    // The separator's line lies at half the item's height. x = 24 is still white and x = 25 is
    // not, which pins where the line starts.
    const int lineY = separator.top + separator.Height() / 2;
    EXPECT_EQ(PixelAt(idle, separator.left + 24, lineY), kWhite);
    EXPECT_NE(PixelAt(idle, separator.left + 25, lineY), kWhite);
    // The strip runs down through the separator as well.
    EXPECT_EQ(PixelAt(idle, separator.left + 10, lineY), GxMenu::LightenColor(0.35, face));
}

// Distinct colours are used as they are: the face colour for the strip and the menu colour for the
// background. The selection fill is lightened only 70 %, against 85 % when the colours are equal.
TEST_F(GxMenuLook, FlatLookWithDistinctColoursKeepsThem) {
    const COLORREF face = RGB(200, 200, 200);
    const COLORREF menu = RGB(240, 240, 240);
    SetColours(face, menu);
    const PopupCapture capture = Open({VK_DOWN});
    const RECT open = capture.itemRects[0];
    EXPECT_EQ(PixelAt(capture.shots[0], open.left + 10, open.top + 3), face);
    EXPECT_EQ(PixelAt(capture.shots[0], open.right - 3, open.top + 3), menu);
    EXPECT_EQ(PixelAt(capture.shots[1], open.left + 10, open.top + 3), GxMenu::LightenColor(0.7, kHighlight));
}

TEST_F(GxMenuLook, CheckedItemsShowATickOrADotAndGrayedOnesNeverLookSelected) {
    const COLORREF face = RGB(212, 208, 200);
    SetColours(face, face);
    // Down to "Open", "Checked", "Grayed": the grayed item is hot but must not look it.
    const PopupCapture tick = Open({VK_DOWN, VK_DOWN, VK_DOWN});
    // TrackAndCapture takes a shot only while the popup is open, so four shots show that no key
    // closed it.
    ASSERT_EQ(tick.shots.size(), 4u);
    const RECT checked = tick.itemRects[2];
    // Cell (left + 2, top + 2) framed with the highlight, filled 85 % lighter; glyph at cell + (5, 4).
    EXPECT_EQ(PixelAt(tick.shots[0], checked.left + 2, checked.top + 2), kHighlight);
    EXPECT_EQ(PixelAt(tick.shots[0], checked.left + 3, checked.top + 3),
              GxMenu::LightenColor(0.85, kHighlight));
    // The glyph's origin is the check cell's corner (left + 2, top + 2) moved by (5, 4).
    const int gx = checked.left + 2 + 5;
    const int gy = checked.top + 2 + 4;
    // These three pixels tell the tick apart: ink at column 6 of row 0, ink at column 0 of row 2,
    // and no ink at column 0 of row 0.
    EXPECT_EQ(PixelAt(tick.shots[0], gx + 6, gy), kText); // the tick's last column starts at the top
    EXPECT_EQ(PixelAt(tick.shots[0], gx, gy + 2), kText); // and its first two rows down
    EXPECT_NE(PixelAt(tick.shots[0], gx, gy), kText);
    const RECT grayed = tick.itemRects[3];
    // The grayed item is hot in shot 3, yet it shows the idle strip and the white background with
    // no highlight fill.
    EXPECT_EQ(PixelAt(tick.shots[3], grayed.left + 10, grayed.top + 3), GxMenu::LightenColor(0.35, face));
    EXPECT_EQ(PixelAt(tick.shots[3], grayed.right - 3, grayed.top + 3), kWhite);

    // A checked-state bitmap on the item turns the tick into a dot.
    m_menu.ReleaseMenu();
    ASSERT_TRUE(m_menu.LoadMenuIndirect(LookTemplate()));
    static int bitmapStandIn = 0;
    // Only the checked-state bitmap (the last argument) is set; the unchecked one stays null.
    m_menu.GetSubMenu(0)->SetMenuItemBitmaps(2, MF_BYCOMMAND, nullptr,
                                             reinterpret_cast<HBITMAP>(&bitmapStandIn));
    const PopupCapture dot = TrackAndCapture(*m_menu.GetSubMenu(0), {});
    // The tick's top-right pixel is now empty, while the cell's centre at (3, 3) is ink.
    EXPECT_NE(PixelAt(dot.shots[0], gx + 6, gy), kText);
    EXPECT_EQ(PixelAt(dot.shots[0], gx + 3, gy + 3), kText); // the dot's middle
}

// A palette device gets the classic look even though both switches are 1.
TEST_F(GxMenuLook, PaletteDevicesGetTheClassicLookWhateverTheSwitches) {
    const COLORREF face = RGB(212, 208, 200);
    SetColours(face, face);
    DisplayDevice::SetPaletteDeviceForTesting(true);
    const PopupCapture capture = Open({VK_DOWN});
    const RECT open = capture.itemRects[0];
    // No strip, no white: the face colour under the whole item; selected, a solid highlight bar.
    EXPECT_EQ(PixelAt(capture.shots[0], open.left + 10, open.top + 3), face);
    EXPECT_EQ(PixelAt(capture.shots[0], open.right - 3, open.top + 3), face);
    EXPECT_EQ(PixelAt(capture.shots[1], open.left, open.top), kHighlight);
    EXPECT_EQ(PixelAt(capture.shots[1], open.left + 10, open.top + 3), kHighlight);
    // The separator's line runs from the item's left edge.
    const CRect separator = capture.itemRects[1];
    // In the classic look the separator's line starts at the item's own left edge, so that pixel
    // is not the face colour.
    EXPECT_NE(PixelAt(capture.shots[0], separator.left, separator.top + separator.Height() / 2), face);
}

// With FlatStyleSameFace at 0 and the colours equal, the background is the face colour, not white,
// so the classic look was chosen.
TEST_F(GxMenuLook, SwitchesOtherThanOneChooseTheClassicLook) {
    const COLORREF face = RGB(212, 208, 200);
    SetColours(face, face);
    GxMenu::FlatStyleSameFace = 0;
    const PopupCapture capture = Open({});
    EXPECT_EQ(PixelAt(capture.shots[0], capture.itemRects[0].right - 3, capture.itemRects[0].top + 3), face);
}

} // namespace
