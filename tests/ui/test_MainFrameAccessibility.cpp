// The main window as a screen reader sees it through Qt's accessibility interfaces (on Windows the
// controls' names reach MSAA through their window texts, which the Win32 backend's tests read).
#include "MainFrameFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

// What a screen reader is given: the rows as one list holding the listed devices only, each item
// knowing its list and place; the scroll bar's position as its value; the focus reported only
// where the user is (not while another window of the program, a message box, is active).
TEST_F(MainFrameTest, AccessibleListScrollBarValueAndFocus) {
    CMainFrame& frame = OpenWindow(15);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(frame.Widget());
    ASSERT_NE(window, nullptr);
    const auto findRole = [window](QAccessible::Role wanted) -> QAccessibleInterface* {
        for (int i = 0; i < window->childCount(); ++i) {
            if (window->child(i)->role() == wanted)
                return window->child(i);
        }
        return nullptr;
    };
    QAccessibleInterface* list = findRole(QAccessible::List);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), "Devices");
    EXPECT_EQ(list->childCount(), 15);
    EXPECT_EQ(list->parent(), window);
    EXPECT_EQ(window->indexOfChild(list), window->childCount() - 1);
    QAccessibleInterface* item = list->child(12); // scrolled out of view: listed, not shown
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), "Device 13, QM-13, 192.0.2.13, 02-51-4D-00-00-0D");
    EXPECT_EQ(item->parent(), list);
    EXPECT_EQ(list->indexOfChild(item), 12);
    EXPECT_TRUE(item->state().invisible);
    EXPECT_FALSE(list->child(2)->state().invisible);
    EXPECT_TRUE(list->child(2)->state().focusable);
    // No row panel stands anywhere else in the tree.
    for (int i = 0; i < window->childCount(); ++i)
        EXPECT_NE(window->child(i)->role(), QAccessible::ListItem);
    Rescan(4);
    EXPECT_EQ(list->childCount(), 4);
    EXPECT_EQ(list->child(4), nullptr);

    Rescan(15);
    Scroll(SB_THUMBTRACK, 4);
    QAccessibleInterface* bar = findRole(QAccessible::ScrollBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(QAccessible::Name), "Scroll through the devices");
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 4);
    EXPECT_EQ(bar->valueInterface()->minimumValue().toInt(), 0);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 6);

    frame.Row(5).ConnectButton().SetFocus();
    QAccessibleInterface* connect =
        QAccessible::queryAccessibleInterface(frame.Row(5).ConnectButton().Widget());
    QApplication::setActiveWindow(frame.Widget());
    EXPECT_TRUE(connect->state().focused);
    QWidget box;
    box.show();
    QApplication::setActiveWindow(&box);
    EXPECT_FALSE(connect->state().focused);
    box.hide();
    QApplication::setActiveWindow(frame.Widget());
    EXPECT_TRUE(connect->state().focused);
}
