// What windows tell the window system about their size: a top-level window without a sizing border
// has a fixed size (minimum = maximum = its size, also after the program resizes it), so tiling
// compositors float it; child windows and sizable windows are left free.
#include "platform/gui/CWnd.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct SizeCase {
    const char* name;
    DWORD style;
    bool fixed;
};

TEST(WindowHints, OnlyTopLevelWindowsWithoutASizingBorderHaveAFixedSize) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, kWindowClassPlain, u"", WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0));
    for (const SizeCase& c :
         {SizeCase{"popup", WS_POPUP, true}, SizeCase{"sizable", WS_POPUP | WS_THICKFRAME, false},
          SizeCase{"child", WS_CHILD, false}}) {
        CWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, kWindowClassPlain, u"", c.style, RECT{10, 10, 90, 60},
                                 (c.style & WS_CHILD) ? &parent : nullptr, 0))
            << c.name;
        const QWidget* widget = wnd.Widget();
        EXPECT_EQ(widget->size(), QSize(80, 50)) << c.name;
        EXPECT_EQ(widget->minimumSize() == widget->maximumSize(), c.fixed) << c.name;
        // The program may still resize it; the declared size follows.
        wnd.SetWindowPos(nullptr, 0, 0, 120, 70, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(widget->size(), QSize(120, 70)) << c.name;
        if (c.fixed) {
            EXPECT_EQ(widget->minimumSize(), QSize(120, 70)) << c.name;
            EXPECT_EQ(widget->maximumSize(), QSize(120, 70)) << c.name;
        }
        wnd.DestroyWindow();
    }
    parent.DestroyWindow();
}

} // namespace
