// The tooltip service over the system's tooltip control: texts kept per window, and the control
// (with the common controls library, loaded at its first use) made only once a text needs it.
#include "platform/gui/CWnd.h"
#include "platform/gui/ToolTips.h"

#include <gtest/gtest.h>
#include <commctrl.h>

namespace {

// The program's tooltip control, if it was made: a window of this thread of the system's class.
bool ToolTipControlExists() {
    bool found = false;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            if (::lstrcmpiW(name, TOOLTIPS_CLASSW) != 0)
                return TRUE;
            *reinterpret_cast<bool*>(result) = true;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

TEST(Win32ToolTips, NoControlUntilATextNeedsOneThenTextsPerWindow) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, kWindowClassPlain, u"parent", WS_POPUP, RECT{0, 0, 300, 100}, nullptr, 0));
    CWnd label;
    ASSERT_TRUE(label.CreateEx(0, kWindowClassPlain, u"", WS_CHILD, RECT{0, 0, 100, 20}, &parent, 5));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, kWindowClassPlain, u"", WS_CHILD, RECT{0, 20, 100, 40}, &parent, 6));

    // A label whose text fits asks for no tooltip, and nothing is made for it.
    SetToolTipText(label, u"");
    SetToolTipText(other, u"");
    EXPECT_FALSE(ToolTipControlExists());
    EXPECT_EQ(GetToolTipText(label), u"");

    SetToolTipText(label, u"A description too long for its column");
    EXPECT_TRUE(ToolTipControlExists());
    EXPECT_EQ(GetToolTipText(label), u"A description too long for its column");
    EXPECT_EQ(GetToolTipText(other), u"");

    SetToolTipText(label, u"Shorter, still cut");
    EXPECT_EQ(GetToolTipText(label), u"Shorter, still cut");
    SetToolTipText(label, u"");
    EXPECT_EQ(GetToolTipText(label), u"");

    label.DestroyWindow();
    other.DestroyWindow();
    parent.DestroyWindow();
}
