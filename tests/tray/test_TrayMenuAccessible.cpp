// The tray popup as a screen reader reads it through Qt's accessibility interfaces (the layer's
// own popup widget; on Windows the system's popup menu is read by the system).
#include "TrayTestWindow.h"
#include "platform/menu/qt/PopupMenuWidget.h"

#include <QAccessible>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A screen reader reads the owner-drawn popup as a menu of its items, with the default marked and
// the highlighted item focused, and can choose an item by its action.
TEST(TrayMenuAccessible, ThePopupIsAMenuOfNamedItemsForScreenReaders) {
    TrayTestWindow window;
    struct Item {
        QString name;
        bool isDefault, focused;
    };
    std::vector<std::vector<Item>> seen;
    gui_test::WithOpenPopup(
        [&window] {
            EXPECT_EQ(SendMessage(window.GetSafeHwnd(), UM_TRAY_NOTIFY, res::kMenuTray, WM_RBUTTONUP), 1);
        },
        [&seen](gui_test::OpenPopup& popup) {
            QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(PopupMenuWidget::Current());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
            const auto read = [&seen, menu] {
                std::vector<Item> items;
                for (int i = 0; i < menu->childCount(); ++i) {
                    QAccessibleInterface* item = menu->child(i);
                    EXPECT_EQ(item->role(), QAccessible::MenuItem);
                    EXPECT_EQ(item->parent(), menu);
                    EXPECT_EQ(menu->indexOfChild(item), i);
                    EXPECT_FALSE(item->state().disabled);
                    items.push_back({item->text(QAccessible::Name), item->state().defaultButton != 0,
                                     item->state().focused != 0});
                }
                seen.push_back(items);
            };
            read();
            popup.PressKey(VK_DOWN);
            read();
            popup.PressKey(VK_DOWN);
            read();
            // Chosen by its action, as a reader's user would.
            QAccessibleActionInterface* action = menu->child(1)->actionInterface();
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
            action->doAction(QAccessibleActionInterface::pressAction());
        });
    ASSERT_EQ(seen.size(), 3u);
    const auto names = [](const std::vector<Item>& items) {
        QStringList list;
        for (const Item& item : items)
            list << item.name + (item.isDefault ? "*" : "") + (item.focused ? " (focused)" : "");
        return list.join(", ");
    };
    EXPECT_EQ(names(seen[0]), "Open*, Exit");
    EXPECT_EQ(names(seen[1]), "Open* (focused), Exit");
    EXPECT_EQ(names(seen[2]), "Open*, Exit (focused)");
    ProcessPostedMessages();
    ASSERT_EQ(window.received.size(), 2u);
    EXPECT_EQ(LOWORD(window.received[1].wParam), 32772u);
    gui_test::TakeQuitRequest();
}

} // namespace
