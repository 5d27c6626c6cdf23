/*
 * Turns a binary menu template into a tree of owner-drawn menus and answers the platform's measure
 * and draw requests for their items. Each item gets a GxMenuData record whose address the menu
 * stores as the item's data, so MeasureItem and DrawItem read the text, flags and command id back
 * from it. A load goes from LoadMenuResource or LoadMenuIndirect through BuildFromTemplate, which
 * appends items with AppendOwnerDrawnItem and pads accelerators as each level closes. ReleaseMenu
 * must come before a new load; the load functions and the destructor call it themselves. The same
 * object also keeps the notification-area icon's record between AddTrayIcon and RemoveTrayIcon.
 */
#include "ui/tray/GxMenu.h"

#include "platform/gdi/CBrush.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/CWnd.h"
#include "platform/shell/Resources.h"
#include "resources/ResourceIds.h"
#include "ui/tray/GxMenuMemDC.h"
#include "ui/tray/MenuHandleList.h"
#include "ui/tray/OsVersionClass.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The item font: Arial at 12 pixels, every other field zero.
LOGFONT ItemFont(LONG weight) {
    // Value-initialised, so the face name's copy below, which writes no terminator, still ends in
    // zeros; a negative height asks for a character height of 12 pixels rather than a cell height.
    LOGFONT font{};
    font.lfHeight = -12;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    constexpr std::u16string_view face = u"Arial";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return font;
}

// Without a tab, find returns npos and substr keeps the whole text.
std::u16string_view LabelOf(std::u16string_view text) {
    return text.substr(0, text.find(u'\t'));
}

// Measuring happens outside any paint cycle; a memory context measures as the main window's own
// context would, since both are the display at its resolution.
class MeasureContext {
public:
    explicit MeasureContext(LONG weight) {
        m_dc.CreateCompatibleDC(nullptr);
        const LOGFONT logFont = ItemFont(weight);
        m_font.CreateFontIndirect(&logFont);
        m_oldFont = m_dc.SelectObject(&m_font);
    }
    // The old font goes back in before the members die (m_font before m_dc), so the font is never
    // destroyed while still selected.
    ~MeasureContext() { m_dc.SelectObject(m_oldFont); }
    LONG Width(std::u16string_view text) const { return m_dc.GetTextExtent(text).cx; }

private:
    CDC m_dc;
    CFont m_font;
    CFont* m_oldFont = nullptr;
};

// Reads the binary menu template without ever stepping past its end.
class TemplateReader {
public:
    explicit TemplateReader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    std::optional<WORD> Word() {
        if (m_pos + 2 > m_bytes.size()) {
            return std::nullopt;
        }
        // Little-endian: for the bytes 0x9F, 0x00 the word is 0x009F.
        const auto word = static_cast<WORD>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
        m_pos += 2;
        return word;
    }

    std::optional<std::u16string> Text() {
        std::u16string text;
        while (true) {
            // Reads UTF-16 code units up to a zero unit; data that ends first gives no text at all
            // rather than a cut one.
            const std::optional<WORD> unit = Word();
            if (!unit) {
                return std::nullopt;
            }
            if (*unit == 0) {
                return text;
            }
            text.push_back(static_cast<char16_t>(*unit));
        }
    }

    bool Skip(std::size_t count) {
        // m_pos never passes the size, so the subtraction cannot wrap, and a huge count fails
        // instead of overflowing m_pos.
        if (count > m_bytes.size() - m_pos) {
            return false;
        }
        m_pos += count;
        return true;
    }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_pos = 0;
};

} // namespace

GxMenu::~GxMenu() {
    ReleaseMenu();
}

BOOL GxMenu::LoadMenuResource(WORD id) {
    // Missing resource: FALSE before anything is released, so a menu loaded earlier stays.
    const std::optional<std::vector<std::uint8_t>> bytes = LoadResourceData(id, u"MENU");
    if (!bytes) {
        return FALSE;
    }
    return LoadMenuIndirect(*bytes);
}

BOOL GxMenu::LoadMenuIndirect(const std::vector<std::uint8_t>& bytes) {
    // A second load would otherwise lose the first tree and its handles.
    if (m_hMenu) {
        ReleaseMenu();
    }
    // A failed build releases the half-made tree, so a FALSE from here leaves no menu behind.
    if (!CreateMenu()) {
        return FALSE;
    }
    if (!BuildFromTemplate(bytes)) {
        ReleaseMenu();
        return FALSE;
    }
    return TRUE;
}

BOOL GxMenu::LoadMenuResource(std::u16string_view name) {
    // "#159" and "159" both give 159; "#" alone is empty after the prefix and fails.
    if (!name.empty() && name.front() == u'#') {
        name.remove_prefix(1);
    }
    // Five digits reach 99999, so the range check below is still needed: "70000" passes here and
    // is refused there.
    if (name.empty() || name.size() > 5) {
        return FALSE;
    }
    unsigned id = 0;
    for (const char16_t c : name) {
        if (c < u'0' || c > u'9') {
            return FALSE;
        }
        id = id * 10 + static_cast<unsigned>(c - u'0');
    }
    return id <= 0xFFFF ? LoadMenuResource(static_cast<WORD>(id)) : FALSE;
}

// The template lists items depth first; MF_END closes a level. A stack of menus with an "ends"
// mark per level turns that back into the tree.
BOOL GxMenu::BuildFromTemplate(const std::vector<std::uint8_t>& bytes) {
    TemplateReader reader(bytes);
    // The header: a version word, then the count of bytes to skip before the first item.
    const std::optional<WORD> version = reader.Word();
    const std::optional<WORD> offset = reader.Word();
    if (!version || !offset || !reader.Skip(*offset)) {
        return FALSE;
    }
    struct Level {
        GxMenu* menu;
        bool ends;
    };
    // Example: popup "Menu" with MF_END pushes its child and marks the top level ended; item 100
    // "Open" is appended to the child; item 101 "Exit" with MF_END marks the child ended, so the
    // loop pops the child and then the already-marked top level, and the stack empties.
    std::vector<Level> stack{{this, false}};
    while (!stack.empty()) {
        const std::optional<WORD> flags = reader.Word();
        if (!flags) {
            return FALSE; // the data ended inside a level
        }
        // MF_END only steers the parsing and is kept off the appended item.
        const UINT itemFlags = *flags & ~MF_END;
        GxMenu* top = stack.back().menu;
        if ((*flags & MF_POPUP) != 0) {
            const std::optional<std::u16string> text = reader.Text();
            if (!text) {
                return FALSE;
            }
            // The popup closes its parent's level, but the parent is popped only after the child's
            // own last item, by the loop further down.
            if ((*flags & MF_END) != 0) {
                stack.back().ends = true;
            }
            auto popup = std::make_unique<GxMenu>();
            if (!popup->CreatePopupMenu()) {
                return FALSE;
            }
            GxMenu* const child = popup.get();
            // This menu owns every popup of the tree, at any depth, while each popup's items are
            // appended to the popup itself.
            m_ownedPopups.push_back(std::move(popup));
            top->AppendOwnerDrawnItem(*text, itemFlags, reinterpret_cast<UINT_PTR>(child->m_hMenu));
            stack.push_back({child, false});
            continue;
        }
        const std::optional<WORD> id = reader.Word();
        // A missing id word skips the text read and fails like a missing text.
        const std::optional<std::u16string> text = id ? reader.Text() : std::nullopt;
        if (!text) {
            return FALSE;
        }
        top->AppendOwnerDrawnItem(*text, itemFlags, *id);
        if ((*flags & MF_END) != 0) {
            stack.back().ends = true;
        }
        // One closing item can end several levels at once; each level pads its accelerators just
        // before it is popped.
        while (!stack.empty() && stack.back().ends) {
            stack.back().menu->AlignAcceleratorText();
            stack.pop_back();
        }
    }
    // Only the popups are owner-drawn: the top level becomes plain text items again.
    const int count = GetMenuItemCount();
    // Bounded by both counts, in case the menu and the record list differ in length; the records
    // stay, with flags saying they are no longer owner-drawn.
    for (int position = 0; position < count && static_cast<std::size_t>(position) < m_itemRecords.size();
         ++position) {
        GxMenuData& record = *m_itemRecords[static_cast<std::size_t>(position)];
        const HMENU popup = GetSubMenuHandle(position);
        const UINT flags = popup ? (MF_BYPOSITION | MF_POPUP) : MF_BYPOSITION;
        const UINT_PTR id = popup ? reinterpret_cast<UINT_PTR>(popup) : GetMenuItemID(position);
        ModifyMenu(static_cast<UINT>(position), flags, id, std::u16string_view(record.m_text));
        record.m_flags = flags;
    }
    return TRUE;
}

BOOL GxMenu::AppendOwnerDrawnItem(std::u16string_view text, UINT flags, UINT_PTR idOrPopup) {
    // Id 0 keeps only MF_BYPOSITION from the caller's flags and makes an owner-drawn separator.
    if (idOrPopup == 0) {
        flags = (flags & MF_BYPOSITION) | MF_SEPARATOR | MF_OWNERDRAW;
    } else {
        flags |= MF_OWNERDRAW;
    }
    if ((flags & MF_POPUP) != 0) {
        const auto popup = reinterpret_cast<HMENU>(idOrPopup);
        // The handle goes into the process-wide list and into this menu's list, and ReleaseMenu
        // removes it from both.
        MenuHandleList::Instance().Add(popup);
        m_submenuHandles.push_back(popup);
    }
    auto record = std::make_unique<GxMenuData>(text, flags, idOrPopup);
    // The record's address is the item data the measure and draw calls receive; the record is
    // owned by m_itemRecords.
    const BOOL result = AppendMenu(flags, idOrPopup, reinterpret_cast<UINT_PTR>(record.get()));
    m_itemRecords.push_back(std::move(record));
    return result;
}

GxMenu* GxMenu::FindItemByCommand(UINT id, int& position) {
    return FindItem(id, position, nullptr, nullptr);
}

GxMenu* GxMenu::FindNextItemByCommand(UINT id, int& position, const std::vector<GxMenu*>& foundMenus,
                                      const std::vector<int>& foundPositions) {
    return FindItem(id, position, &foundMenus, &foundPositions);
}

GxMenu* GxMenu::FindItem(UINT id, int& position, const std::vector<GxMenu*>* foundMenus,
                         const std::vector<int>* foundPositions) {
    // A match counts as already found only when both the same menu and the same position appear at
    // one index of the two lists.
    const auto alreadyFound = [&](int at) {
        if (!foundMenus || !foundPositions) {
            return false;
        }
        for (std::size_t i = 0; i < foundMenus->size() && i < foundPositions->size(); ++i) {
            if ((*foundMenus)[i] == this && (*foundPositions)[i] == at) {
                return true;
            }
        }
        return false;
    };
    const int count = GetMenuItemCount();
    for (int at = 0; at < count; ++at) {
        // An item that opens a popup is never matched itself; the search goes into the popup and,
        // if nothing is found there, on to the next item of this menu.
        if (auto* popup = dynamic_cast<GxMenu*>(CMenu::FromHandle(GetSubMenuHandle(at)))) {
            if (GxMenu* found = popup->FindItem(id, position, foundMenus, foundPositions)) {
                return found;
            }
            continue;
        }
        if (GetMenuItemID(at) == id && !alreadyFound(at)) {
            position = at;
            return this;
        }
    }
    // A recursive call that found nothing also writes -1 here, so a later match sets position
    // afresh.
    position = -1;
    return nullptr;
}

BOOL GxMenu::SetItemTextByCommand(std::optional<std::u16string_view> text, UINT id) {
    std::vector<GxMenu*> menus;
    std::vector<int> positions;
    std::vector<GxMenuData*> records;
    int position = -1;
    // Each pass adds the match to the found lists, so the next search skips it and the loop ends
    // after the last match.
    for (GxMenu* menu = FindItemByCommand(id, position); menu;
         menu = FindNextItemByCommand(id, position, menus, positions)) {
        menus.push_back(menu);
        positions.push_back(position);
        // An item appended past the class has no record; there is nothing of ours to change.
        if (static_cast<std::size_t>(position) < menu->m_itemRecords.size()) {
            records.push_back(menu->m_itemRecords[static_cast<std::size_t>(position)].get());
        }
    }
    // No item has the id: a record is made for this menu anyway, and the change below then goes to
    // the platform by command.
    if (menus.empty()) {
        m_itemRecords.push_back(std::make_unique<GxMenuData>());
        records.push_back(m_itemRecords.back().get());
    }
    for (GxMenuData* record : records) {
        if (text) {
            record->m_text.assign(*text);
        }
        // Any image is dropped, so a checked item draws the check cell again.
        record->m_imageIndex = -1;
        record->m_imageKey = -1;
        // MF_BYPOSITION is cleared so that ModifyMenu below takes id as a command id, not a
        // position.
        record->m_flags = (record->m_flags & ~MF_BYPOSITION) | MF_OWNERDRAW;
        record->m_commandId = id;
    }
    if (records.empty()) {
        return FALSE;
    }
    GxMenuData* last = records.back();
    // Only the last record found is passed as item data here; the others are changed in place.
    return ModifyMenu(id, last->m_flags, id, reinterpret_cast<UINT_PTR>(last));
}

void GxMenu::AlignAcceleratorText() {
    // Measured in the same weight DrawItemText uses for items other than the default one.
    MeasureContext context(FW_MEDIUM);
    LONG widest = 0;
    // Every record counts towards the widest label, with or without a tab, plus one space.
    // Example: widest "Exit " at 30 px, and "Open" at 26 px with a space of 3 px grows to 29 and
    // then 32 px, stopping at the first width not below 30.
    for (const auto& record : m_itemRecords) {
        std::u16string label(LabelOf(record->m_text));
        label.push_back(u' ');
        widest = std::max(widest, context.Width(label));
    }
    for (const auto& record : m_itemRecords) {
        const std::size_t tab = record->m_text.find(u'\t');
        if (tab == std::u16string::npos) {
            continue;
        }
        std::u16string label = record->m_text.substr(0, tab);
        LONG width = context.Width(label);
        while (width < widest) {
            label.push_back(u' ');
            const LONG wider = context.Width(label);
            // A font in which a space has no width would never get there.
            if (wider <= width) {
                break;
            }
            width = wider;
        }
        // The tab and everything after it are kept, so DrawItemText still finds the accelerator.
        record->m_text = label + record->m_text.substr(tab);
    }
}

void GxMenu::MeasureItem(MEASUREITEMSTRUCT* measureItem) {
    const auto* data = reinterpret_cast<const GxMenuData*>(measureItem->itemData);
    if (!data) {
        return;
    }
    if ((data->m_flags & MF_SEPARATOR) != 0) {
        measureItem->itemWidth = 0;
        // Separators are half a menu bar high and take no width of their own.
        measureItem->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENU) / 2);
        return;
    }
    // Measured in the normal weight; the bold default item is a little wider than its cell,
    // as it has always been.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    const LOGFONT logFont = ItemFont(FW_NORMAL);
    font.CreateFontIndirect(&logFont);
    CFont* oldFont = nullptr;
    // The font is selected only with NewShellLook; otherwise the context's default font measures
    // the text.
    if (NewShellLook) {
        oldFont = dc.SelectObject(&font);
    }
    const SIZE extent = dc.GetTextExtent(data->m_text);
    if (NewShellLook) {
        dc.SelectObject(oldFont);
    }
    // Example: a 60-pixel text gives 60 + 2 × 16 + 1 = 93 pixels; the height is at least 15 + 4 =
    // 19.
    measureItem->itemWidth = static_cast<UINT>(extent.cx + 2 * m_iconCellWidth + 1);
    measureItem->itemHeight = static_cast<UINT>(std::max(GetSystemMetrics(SM_CYMENU), m_iconCellHeight + 4));
}

COLORREF GxMenu::LightenColor(double f, COLORREF color) {
    // Example: f = 0.35 on a channel of 100 gives 100 + 0.35 × 155 = 154.25, cut to 154; f = 0 or
    // 1.5 returns the colour unchanged.
    if (!(f > 0.0 && f <= 1.0)) {
        return color;
    }
    const auto lighten = [f](BYTE c) { return static_cast<BYTE>(c + f * (255 - c)); };
    return RGB(lighten(GetRValue(color)), lighten(GetGValue(color)), lighten(GetBValue(color)));
}

void GxMenu::DrawItem(DRAWITEMSTRUCT* drawItem) {
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    if (!dc || drawItem->itemData == 0) {
        return;
    }
    const COLORREF face = GetSysColor(NewShellLook ? COLOR_3DFACE : COLOR_MENU);
    const COLORREF back = GetSysColor(COLOR_MENU);
    // A palette display cannot show the flat look's blended colours.
    bool classic = (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    if (!classic) {
        // With the defaults (1 and 0) the flat look is used only when the face and menu colours
        // differ; CDuzTray sets both switches to 1.
        const int style = face != back ? FlatStyleDistinctFace : FlatStyleSameFace;
        classic = style != 1;
    }
    if (classic) {
        DrawClassicItem(*drawItem, *dc);
    } else {
        DrawFlatItem(*drawItem, *dc);
    }
}

void GxMenu::DrawFlatItem(const DRAWITEMSTRUCT& drawItem, CDC& target) {
    const auto& data = *reinterpret_cast<const GxMenuData*>(drawItem.itemData);
    const CRect r = drawItem.rcItem;
    const int iw = m_iconCellWidth;
    const int ih = m_iconCellHeight;

    COLORREF face = GetSysColor(NewShellLook ? COLOR_3DFACE : COLOR_MENU);
    COLORREF back = GetSysColor(COLOR_MENU);
    // With equal colours the strip is lightened and the background made white, so the strip still
    // stands apart.
    const bool sameColours = face == back;
    if (sameColours) {
        face = LightenColor(0.35, face);
        back = kWhite;
    }
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF selectionFill = LightenColor(sameColours ? 0.85 : 0.7, highlight);
    const COLORREF grayText =
        sameColours ? LightenColor(0.55, GetSysColor(COLOR_GRAYTEXT)) : GetSysColor(COLOR_GRAYTEXT);

    const bool grayed = (drawItem.itemState & ODS_GRAYED) != 0;
    // A grayed item never shows as selected.
    const bool selected = !grayed && (drawItem.itemState & ODS_SELECTED) != 0;
    const bool checked = (drawItem.itemState & ODS_CHECKED) != 0;

    std::optional<GxMenuMemDC> offScreen;
    // Grayed items are drawn into a memory context over the item's rectangle instead of the target
    // directly.
    if (grayed) {
        offScreen.emplace(&target, r);
    }
    CDC& dc = offScreen ? static_cast<CDC&>(*offScreen) : target;

    // The shaded strip is the icon cell plus 5 pixels: 21 pixels wide with the default 16.
    const RECT strip{r.left, r.top, r.left + iw + 5, r.bottom};
    // Centres the 15 + 4 pixel icon cell: a 23-pixel row gives dy = 2, a row of 19 or less gives
    // 0.
    const int dy = std::max(0, (r.Height() - ih - 4) / 2);
    CBrush faceBrush;
    faceBrush.CreateSolidBrush(face);
    CBrush backBrush;
    backBrush.CreateSolidBrush(back);

    // A separator draws its line only right of the strip and returns before any selection
    // handling.
    if ((data.m_flags & MF_SEPARATOR) != 0) {
        dc.FillSolidRect(r, back);
        RECT line{strip.right + 4, r.top + r.Height() / 2, r.right, r.bottom};
        dc.DrawEdge(&line, EDGE_ETCHED, BF_TOP);
        dc.FillSolidRect(strip, face);
        dc.FrameRect(strip, &faceBrush);
        return;
    }

    CBrush highlightBrush;
    highlightBrush.CreateSolidBrush(highlight);
    if (selected) {
        dc.FillSolidRect(r, selectionFill);
        dc.FrameRect(r, &highlightBrush);
    } else {
        dc.FillSolidRect(r, back);
        dc.FillSolidRect(strip, face);
        dc.FrameRect(r, &backBrush);
        dc.FrameRect(strip, &faceBrush);
    }

    // Items with an image draw no check cell; the dot is used when the item has a checked bitmap,
    // otherwise the drawn check mark.
    if (checked && !data.HasImage()) {
        const RECT cell{r.left + 2, r.top + dy + 2, r.left + iw + 2,
                        r.top + dy + ih + 2 + (sameColours ? 0 : 1)};
        dc.FillSolidRect(cell, LightenColor(0.85, highlight));
        dc.FrameRect(cell, &highlightBrush);
        if (HasCheckedBitmap(drawItem.itemID)) {
            DrawRadioDot(dc, cell.left + 5, cell.top + 4);
        } else {
            DrawCheckTick(dc, cell.left + 5, cell.top + 4);
        }
    }

    DrawItemText(dc, data, r, grayed ? grayText : GetSysColor(COLOR_MENUTEXT), 0);
}

void GxMenu::DrawClassicItem(const DRAWITEMSTRUCT& drawItem, CDC& target) {
    const auto& data = *reinterpret_cast<const GxMenuData*>(drawItem.itemData);
    const CRect r = drawItem.rcItem;
    const int iw = m_iconCellWidth;
    const int ih = m_iconCellHeight;
    const COLORREF face = GetSysColor(NewShellLook ? COLOR_3DFACE : COLOR_MENU);
    const bool grayed = (drawItem.itemState & ODS_GRAYED) != 0;
    const bool selected = (drawItem.itemState & ODS_SELECTED) != 0;
    const bool checked = (drawItem.itemState & ODS_CHECKED) != 0;

    // Grayed items are composed off screen in this look too, and copied in one operation.
    std::optional<GxMenuMemDC> offScreen;
    if (grayed) {
        offScreen.emplace(&target, r);
    }
    CDC& dc = offScreen ? static_cast<CDC&>(*offScreen) : target;

    if ((data.m_flags & MF_SEPARATOR) != 0) {
        dc.FillSolidRect(r, face);
        RECT line{r.left, r.top + r.Height() / 2, r.right, r.bottom};
        dc.DrawEdge(&line, EDGE_ETCHED, BF_TOP);
        return;
    }

    COLORREF textColor = GetSysColor(COLOR_MENUTEXT);
    if (selected) {
        // A checked, selected item keeps its check cell outside the highlight bar, which starts
        // where the strip ends.
        const RECT bar = checked ? CRect{r.left + iw + 5, r.top, r.right, r.bottom} : r;
        dc.FillSolidRect(bar, GetSysColor(COLOR_HIGHLIGHT));
        textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        CBrush faceBrush;
        faceBrush.CreateSolidBrush(face);
        dc.FillSolidRect(r, face);
        dc.FrameRect(r, &faceBrush);
    }

    if (checked && !data.HasImage()) {
        const int dy = std::max(0, (r.Height() - ih - 4) / 2);
        RECT cell{r.left + 1, r.top + dy + 2, r.left + iw + 1, r.top + dy + ih + 2};
        dc.FillSolidRect(cell, GetSysColor(selected || !NewShellLook ? COLOR_MENU : COLOR_3DLIGHT));
        if (NewShellLook) {
            RECT border = cell;
            dc.DrawEdge(&border, BDR_SUNKENOUTER, BF_RECT);
        }
        if (HasCheckedBitmap(drawItem.itemID)) {
            DrawRadioDot(dc, cell.left + 5, cell.top + 4);
        } else {
            DrawCheckTick(dc, cell.left + 4, cell.top + 4);
        }
    }

    // Unselected grayed text is drawn twice: a highlight copy shifted one pixel right and down,
    // then the gray text over it, which gives the embossed look.
    if (grayed && !selected) {
        DrawItemText(dc, data, r, GetSysColor(COLOR_BTNHIGHLIGHT), 1);
        DrawItemText(dc, data, r, GetSysColor(COLOR_GRAYTEXT), 0);
    } else if (grayed) {
        // On the highlight bar a grayed item's text takes the face colour.
        DrawItemText(dc, data, r, face, 0);
    } else {
        DrawItemText(dc, data, r, textColor, 0);
    }
}

// The label left-aligned and the accelerator right-aligned, both on one line and vertically
// centred; shift moves the text rectangle right and down (the classic look's embossed gray).
void GxMenu::DrawItemText(CDC& dc, const GxMenuData& data, const CRect& r, COLORREF color, int shift) const {
    if (data.m_text.empty()) {
        return;
    }
    // The item whose command id equals m_defaultCommandId is drawn bold; all others medium.
    const bool isDefault = data.m_commandId == m_defaultCommandId;
    const LOGFONT logFont = ItemFont(isDefault ? FW_BOLD : FW_MEDIUM);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* oldFont = dc.SelectObject(&font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc.SetTextColor(color);

    // Text starts iconCellWidth + 9 pixels in (25 with the default), clearing the strip; the
    // one-pixel rise is kept in the shifted copy too.
    RECT textRect{r.left + m_iconCellWidth + 9 + shift, r.top - 1 + shift, r.right + shift,
                  r.bottom - 1 + shift};
    const std::u16string_view text = data.m_text;
    const std::size_t firstTab = text.find(u'\t');
    constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER;
    if (firstTab == std::u16string_view::npos) {
        dc.DrawText(text, &textRect, kLine | DT_LEFT);
    } else {
        const std::u16string_view label = text.substr(0, firstTab);
        // The accelerator is what follows the last tab, the label what precedes the first; text
        // between two tabs is drawn in neither.
        const std::u16string_view accelerator = text.substr(text.rfind(u'\t') + 1);
        // The accelerator's right edge stays an icon cell's width inside the item.
        textRect.right -= m_iconCellWidth;
        dc.DrawText(label, &textRect, kLine | DT_LEFT);
        dc.DrawText(accelerator, &textRect, kLine | DT_RIGHT);
    }

    // Colour, mode and font go back in the reverse of the order they were set, so the context
    // leaves as it came.
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);
}

bool GxMenu::HasCheckedBitmap(UINT id) const {
    return GetMenuItemCheckedBitmap(id, MF_BYCOMMAND) != nullptr;
}

void GxMenu::DrawRadioDot(CDC& dc, int x, int y) {
    const COLORREF color = GetSysColor(COLOR_MENUTEXT);
    CBrush brush;
    brush.CreateSolidBrush(color);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, color);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    // A filled circle 6 pixels across in the menu-text colour.
    dc.Ellipse(x, y, x + 6, y + 6);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void GxMenu::DrawCheckTick(CDC& dc, int x, int y) {
    // Seven 1-pixel-wide columns, each 3 pixels tall, starting at these offsets below y; the mark
    // spans 7 pixels across and rows y to y + 6.
    constexpr int kColumnTops[7] = {2, 3, 4, 3, 2, 1, 0};
    const COLORREF color = GetSysColor(COLOR_MENUTEXT);
    for (int column = 0; column < 7; ++column) {
        dc.FillSolidRect(x + column, y + kColumnTops[column], 1, 3, color);
    }
}

void GxMenu::ReleaseMenu() {
    MenuHandleList& handles = MenuHandleList::Instance();
    handles.Remove(m_hMenu);
    // Removes the popups' handles in reverse order of appending; erasing a popup object runs its
    // own destructor, which releases that popup's subtree the same way.
    for (auto it = m_submenuHandles.rbegin(); it != m_submenuHandles.rend(); ++it) {
        const HMENU popup = *it;
        handles.Remove(popup);
        // The popup's own destruction releases its subtree.
        const auto owned = std::find_if(m_ownedPopups.begin(), m_ownedPopups.end(),
                                        [popup](const auto& menu) { return menu->m_hMenu == popup; });
        if (owned != m_ownedPopups.end()) {
            m_ownedPopups.erase(owned);
        }
    }
    m_submenuHandles.clear();
    m_ownedPopups.clear();
    m_itemRecords.clear();
    // The popup objects are gone before this menu's own handle is destroyed.
    if (m_hMenu) {
        DestroyMenu();
    }
}

void GxMenu::AddTrayIcon(CWnd* owner, UINT callbackMessage, std::u16string_view tip, HICON icon) {
    // The record is cleared first, so every field not set below is zero and the copied tip ends
    // with a terminator.
    m_notifyIconData = NOTIFYICONDATAW{};
    m_notifyIconData.cbSize = NOTIFYICONDATAW_SIZE;
    m_notifyIconData.hWnd = owner ? owner->GetSafeHwnd() : nullptr;
    m_notifyIconData.uID = res::kMenuTray;
    m_notifyIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_notifyIconData.uCallbackMessage = callbackMessage;
    m_notifyIconData.hIcon = icon;
    // The field holds 127 units and the terminator; a longer title is cut, never split inside
    // a surrogate pair.
    std::size_t length = std::min<std::size_t>(tip.size(), NOTIFYICON_TIP_CAPACITY - 1);
    // Example: with a capacity of 128, a 130-unit tip keeps 127 units; if unit 126 is a high
    // surrogate, its low half would be cut, so 126 units are kept.
    if (length > 0 && length < tip.size() && tip[length - 1] >= 0xD800 && tip[length - 1] <= 0xDBFF) {
        --length;
    }
    std::copy_n(tip.begin(), length, m_notifyIconData.szTip);
    m_notifyResult = Shell_NotifyIconW(NIM_ADD, &m_notifyIconData);
}

void GxMenu::RemoveTrayIcon(CWnd* owner) {
    // Reuses the record kept by AddTrayIcon; only the window is replaced, and only when an owner
    // is given.
    m_notifyIconData.cbSize = NOTIFYICONDATAW_SIZE;
    if (owner) {
        m_notifyIconData.hWnd = owner->GetSafeHwnd();
    }
    m_notifyIconData.uID = res::kMenuTray;
    // The identity of the icon is the window and uID; the other fields left from the add are
    // passed along unchanged.
    m_notifyResult = Shell_NotifyIconW(NIM_DELETE, &m_notifyIconData);
}
