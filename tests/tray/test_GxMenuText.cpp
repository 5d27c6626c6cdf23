// Item texts: replaced by command id across popups, and accelerators lined up.
#include "MenuTestSupport.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CFont.h"

#include <gtest/gtest.h>

namespace {

constexpr WORD P = MF_POPUP;
constexpr WORD E = MF_END;

// Two popups that both hold command 5, and one command only the second has.
std::vector<std::uint8_t> TwoPopups() {
    // Popup "One" holds 5 and 6, and E on 6 closes it. P | E on "Two" makes it the last top-level
    // item, and E on "Five again" closes it.
    return MenuTemplate({{P, 0, u"One"},
                         {0, 5, u"Five"},
                         {E, 6, u"Six"},
                         {P | E, 0, u"Two"},
                         {0, 7, u"Seven"},
                         {E, 5, u"Five again"}});
}

// The cast holds because LoadMenuIndirect builds every popup as a GxMenu.
const GxMenu& Popup(const GxMenu& menu, int position) {
    return *dynamic_cast<const GxMenu*>(menu.GetSubMenu(position));
}

TEST(GxMenuText, SetItemTextByCommandReachesEveryItemWithTheId) {
    GxMenu menu;
    ASSERT_TRUE(menu.LoadMenuIndirect(TwoPopups()));
    // Both items with id 5, one in each popup, get the new text. The "*" on every popup item shows
    // that they stay owner-drawn.
    EXPECT_TRUE(menu.SetItemTextByCommand(std::u16string_view(u"Open"), 5));
    EXPECT_EQ(DescribeMenu(menu), "One{Open=5*,Six=6*},Two{Seven=7*,Open=5*}");
    // The platform item found by command (the first) carries the last record visited.
    const GxMenu& second = Popup(menu, 1);
    // The found item is "One" position 0, yet its item data points to the record in "Two" at
    // position 1, the last record with id 5 that was visited.
    EXPECT_EQ(MenuItemData(Popup(menu, 0), 0, MF_BYPOSITION),
              reinterpret_cast<UINT_PTR>(second.ItemRecords()[1].get()));
    // The rewritten record is plain owner-drawn, with image index -1.
    EXPECT_EQ(second.ItemRecords()[1]->m_flags, MF_OWNERDRAW);
    EXPECT_EQ(second.ItemRecords()[1]->m_imageIndex, -1);
}

TEST(GxMenuText, WithoutATextTheTextsStay) {
    GxMenu menu;
    ASSERT_TRUE(menu.LoadMenuIndirect(TwoPopups()));
    // With no text the call still succeeds, and every text stays as it was.
    EXPECT_TRUE(menu.SetItemTextByCommand(std::nullopt, 7));
    EXPECT_EQ(DescribeMenu(menu), "One{Five=5*,Six=6*},Two{Seven=7*,Five again=5*}");
}

TEST(GxMenuText, AMissingIdFailsAndOnlyAppendsARecord) {
    GxMenu menu;
    ASSERT_TRUE(menu.LoadMenuIndirect(TwoPopups()));
    const std::string before = DescribeMenu(menu);
    // Id 99 is absent, so the call returns false and the tree does not change. A record holding
    // the text, the id and MF_OWNERDRAW is still appended to the top level's two records.
    EXPECT_FALSE(menu.SetItemTextByCommand(std::u16string_view(u"Ghost"), 99));
    EXPECT_EQ(DescribeMenu(menu), before);
    ASSERT_EQ(menu.ItemRecords().size(), 3u);
    EXPECT_EQ(menu.ItemRecords()[2]->m_text, u"Ghost");
    EXPECT_EQ(menu.ItemRecords()[2]->m_commandId, 99u);
    EXPECT_EQ(menu.ItemRecords()[2]->m_flags, MF_OWNERDRAW);
}

TEST(GxMenuText, FindNextItemByCommandPassesOverWhatWasFound) {
    GxMenu menu;
    ASSERT_TRUE(menu.LoadMenuIndirect(TwoPopups()));
    // position is an output; it holds the found item's place within the menu that is returned.
    int position = -1;
    GxMenu* first = menu.FindItemByCommand(5, position);
    ASSERT_EQ(first, menu.GetSubMenu(0));
    EXPECT_EQ(position, 0);
    std::vector<GxMenu*> menus{first};
    std::vector<int> positions{position};
    // menus and positions list the hits found so far. Passing (first, 0) makes the search skip
    // that hit and find id 5 at position 1 in "Two".
    GxMenu* second = menu.FindNextItemByCommand(5, position, menus, positions);
    ASSERT_EQ(second, menu.GetSubMenu(1));
    EXPECT_EQ(position, 1);
    menus.push_back(second);
    positions.push_back(position);
    // With both hits listed, the search returns null and sets position to -1.
    EXPECT_EQ(menu.FindNextItemByCommand(5, position, menus, positions), nullptr);
    EXPECT_EQ(position, -1);
}

class ItemFontWidth {
public:
    // The font is built with height -12, weight 500, charset 1 and face Arial, so that widths are
    // measured the same way the expectations assume.
    ItemFontWidth() {
        m_dc.CreateCompatibleDC(nullptr);
        LOGFONT font;
        font.lfHeight = -12;
        font.lfWeight = 500;
        font.lfCharSet = 1;
        const std::u16string_view face = u"Arial";
        std::copy(face.begin(), face.end(), font.lfFaceName);
        m_font.CreateFontIndirect(&font);
        m_dc.SelectObject(&m_font);
    }
    LONG operator()(std::u16string_view text) { return m_dc.GetTextExtent(text).cx; }

private:
    CDC m_dc;
    CFont m_font;
};

// Each label that has an accelerator gets spaces before its tab until it is as wide as the widest
// label plus one space. Items with no tab, the separator among them, keep their text.
TEST(GxMenuText, AcceleratorsLineUpBehindTheWidestLabel) {
    GxMenu menu;
    ASSERT_TRUE(menu.LoadMenuIndirect(MenuTemplate({{P | E, 0, u"Edit"},
                                                    {0, 1, u"Cut\tCtrl+X"},
                                                    {0, 2, u"Paste special\tCtrl+Shift+V"},
                                                    {0, 0, u""},
                                                    {0, 3, u"Select everything"},
                                                    {E, 4, u"I\tF2"}})));
    const GxMenu& popup = Popup(menu, 0);
    ItemFontWidth width;
    // The widest label with one space, tab or not: here the item without an accelerator.
    const LONG widest = width(u"Select everything ");
    const std::u16string expectedAccelerators[] = {u"\tCtrl+X", u"\tCtrl+Shift+V", u"", u"", u"\tF2"};
    // The separator has a record too, so five records line up with the five expected entries.
    for (std::size_t i = 0; i < popup.ItemRecords().size(); ++i) {
        const std::u16string& text = popup.ItemRecords()[i]->m_text;
        const std::size_t tab = text.find(u'\t');
        if (expectedAccelerators[i].empty()) {
            EXPECT_EQ(tab, std::u16string::npos) << i;
            continue;
        }
        ASSERT_NE(tab, std::u16string::npos) << i;
        EXPECT_EQ(text.substr(tab), expectedAccelerators[i]) << i;
        const std::u16string label = text.substr(0, tab);
        // Padded just far enough: one space fewer would fall short.
        EXPECT_GE(width(label), widest) << i;
        ASSERT_EQ(label.back(), u' ') << i;
        // Removing one trailing space leaves the label short of the column, so the padding is the
        // least that reaches it.
        EXPECT_LT(width(label.substr(0, label.size() - 1)), widest) << i;
    }
}

} // namespace
