// The tray popup as a screen reader gets it on Windows: the system's menu reads an owner-drawn
// item's name from the MSAAMENUINFO at the start of the item data it holds, which the menu layer
// fills with the words the item's owner draws.
#include "tests/tray/TrayTestWindow.h"
#include "platform/menu/win32/ItemRecords.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <string>
#include <vector>

namespace {

TEST(TrayMenuNames, TheOpenPopupsItemsAreNamedByTheirWordsWithoutMnemonics) {
    TrayTestWindow window;
    std::vector<std::wstring> names;
    gui_test::WithOpenPopup(
        [&window] {
            EXPECT_EQ(SendMessage(window.GetSafeHwnd(), UM_TRAY_NOTIFY, res::kMenuTray, WM_RBUTTONUP), 1);
        },
        [&names](gui_test::OpenPopup& popup) {
            const HMENU menu = popup.Menu();
            for (int at = 0; at < ::GetMenuItemCount(menu); ++at) {
                MENUITEMINFOW info{};
                info.cbSize = sizeof info;
                info.fMask = MIIM_DATA | MIIM_FTYPE;
                ASSERT_TRUE(::GetMenuItemInfoW(menu, static_cast<UINT>(at), TRUE, &info));
                ASSERT_NE(info.fType & MFT_OWNERDRAW, 0u);
                const auto* accessible = reinterpret_cast<const MSAAMENUINFO*>(info.dwItemData);
                ASSERT_NE(accessible, nullptr);
                EXPECT_EQ(accessible->dwMSAASignature, static_cast<DWORD>(MSAA_MENU_SIG));
                names.emplace_back(accessible->pszWText ? accessible->pszWText : L"(none)",
                                   accessible->pszWText ? accessible->cchWText : 6);
                // The program's own record is what the layer keeps behind it.
                EXPECT_NE(menu_items::ProgramData(info.dwItemData), info.dwItemData);
            }
        });
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Open", L"Exit"}));
}

} // namespace
