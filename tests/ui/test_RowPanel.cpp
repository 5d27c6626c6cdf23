// A device row inside the main window: its texts, its hover look driven by the 10 ms timer and the
// leave notice, and the page its connect button opens.
#include "GuiTestSupport.h"
#include "MainFrameFixture.h"
#include "platform/gdi/Image.h"
#include "platform/gdi/TextCapture.h"

#include <string>
#include <vector>

namespace {

void PointerAt(const RECT& screenRect, int dx, int dy) {
    gui_test::SetPointerPosition(POINT{screenRect.left + dx, screenRect.top + dy});
}

// Fires the row's hover timer once, as the platform would after 10 ms.
void Tick(CRemDev& row) {
    row.SendMessage(WM_TIMER, CRemDev::kHoverTimer, 0);
}

} // namespace

// The pointer's real position is the tests' to set; the row gets its pointer messages from them.
TEST_F(MainFrameTest, ARowLightsUpUnderThePointerAndGoesOutWhenItLeaves) {
    const gui_test::PointerShield shield;
    CMainFrame& frame = OpenWindow(3);
    CRemDev& row = frame.Row(1);
    CRect rect;
    row.GetWindowRect(&rect);
    const Image* normal = GetSkinImage(165, u"PNG");
    const Image* hover = GetSkinImage(166, u"PNG");
    ASSERT_EQ(row.Background(), normal);

    // Inside: the first movement starts the timer, the first tick lights the row. (Its look is
    // taken first: reading the window's pixels lets the queue run, and so the timer.)
    const gui_test::Picture before = gui_test::GrabWindow(row);
    PointerAt(rect, 100, 10);
    row.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 10));
    EXPECT_TRUE(row.IsTimerRunning(CRemDev::kHoverTimer));
    EXPECT_FALSE(row.IsHoverLook());
    Tick(row);
    EXPECT_TRUE(row.IsHoverLook());
    EXPECT_EQ(row.Background(), hover);
    EXPECT_FALSE(gui_test::GrabWindow(row) == before) << "the hover picture was not painted";
    EXPECT_FALSE(row.IsTimerRunning(CRemDev::kHoverTimer)) << "a resting pointer keeps the timer going";
    Tick(row); // inside again: no change
    EXPECT_TRUE(row.IsHoverLook());

    // ResetLook while the pointer rests on the row: normal now, lit again at the next tick.
    row.ResetLook();
    EXPECT_FALSE(row.IsHoverLook());
    EXPECT_TRUE(row.IsTimerRunning(CRemDev::kHoverTimer));
    Tick(row);
    EXPECT_TRUE(row.IsHoverLook());

    // The right and bottom edges are outside. The leave notice starts the timer; its tick puts
    // the look out and stops it.
    PointerAt(rect, CRect(rect).Width(), 10);
    row.SendMessage(WM_MOUSELEAVE);
    EXPECT_TRUE(row.IsTimerRunning(CRemDev::kHoverTimer));
    EXPECT_TRUE(row.IsHoverLook());
    Tick(row);
    EXPECT_FALSE(row.IsHoverLook());
    EXPECT_TRUE(row.IsPointerLeft());
    EXPECT_FALSE(row.IsTimerRunning(CRemDev::kHoverTimer));
    EXPECT_EQ(row.Background(), normal);
    EXPECT_FALSE(frame.Row(0).IsHoverLook());
}

TEST_F(MainFrameTest, APointerThatCrossesARowFasterThanATickLeavesItDark) {
    const gui_test::PointerShield shield;
    CMainFrame& frame = OpenWindow(3);
    CRemDev& row = frame.Row(0);
    RECT rect;
    row.GetWindowRect(&rect);
    PointerAt(rect, 10, 10);
    row.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    PointerAt(rect, 10, 40); // already below the row at the first tick
    Tick(row);
    EXPECT_FALSE(row.IsHoverLook());
    EXPECT_FALSE(row.IsTimerRunning(CRemDev::kHoverTimer));
}

TEST_F(MainFrameTest, OtherTimerIdsAreIgnored) {
    const gui_test::PointerShield shield;
    CMainFrame& frame = OpenWindow(1);
    CRemDev& row = frame.Row(0);
    RECT rect;
    row.GetWindowRect(&rect);
    PointerAt(rect, 10, 10);
    row.SendMessage(WM_TIMER, 1, 0);
    EXPECT_FALSE(row.IsHoverLook());
}

TEST_F(MainFrameTest, EmptyEntriesClearTheLabels) {
    CMainFrame& frame = OpenWindow(2);
    CRemDev& row = frame.Row(0);
    EXPECT_EQ(row.Label(3).GetWindowText(), u"02-51-4D-00-00-01");
    row.SetDeviceEntry(DeviceDisplayEntry{});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(row.Label(i).GetWindowText(), u"") << i;
}

// Device texts are data: an '&' is drawn as itself, and nothing in one text can reorder, break or
// hide the rest of it or its neighbours (shown as '?', as the table does).
TEST_F(MainFrameTest, DeviceTextsAreShownAsData) {
    CMainFrame& frame = OpenWindow(1);
    CRemDev& row = frame.Row(0);
    DeviceDisplayEntry entry;
    entry.Texts = {u"R&D lab &amp; abc\u202Egnp.exe", u"M\u2066odel\u2069&", u"192.0.2.1", u"02-00-00-00-00-01"};
    entry.Texts[kDisplayDescription] += u"\u2028next\u200Fx";
    row.SetDeviceEntry(entry);
    EXPECT_EQ(row.Label(0).GetWindowText(), u"R&D lab &amp; abc?gnp.exe?next?x");
    EXPECT_EQ(row.Label(1).GetWindowText(), u"M?odel?&");

    const TextCapture capture;
    for (int i = 0; i < 2; ++i) {
        row.Label(i).Invalidate();
        row.Label(i).UpdateWindow();
    }
    std::vector<std::u16string> drawn;
    for (const CapturedText& run : capture.Runs())
        drawn.push_back(run.text);
    // In the capture's menu convention a literal '&' is "&&": none was taken for a mnemonic mark.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), u"R&&D lab &&amp; abc?gnp.exe?next?x"), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), u"M?odel?&&"), drawn.end());
}

// The connect button hands "http://" + exactly the IP text to the desktop's opener, as one
// argument.
TEST_F(MainFrameTest, ConnectOpensExactlyTheDevicesAddress) {
    gui_test::FakeOpener opener;
    CMainFrame& frame = OpenWindow(3);
    frame.Row(2).SendMessage(WM_COMMAND, MAKEWPARAM(res::kCtlRowConnect, BN_CLICKED),
                             reinterpret_cast<LPARAM>(frame.Row(2).ConnectButton().GetSafeHwnd()));
    EXPECT_EQ(opener.WaitForCall(), (std::vector<std::string>{"http://192.0.2.3", "--end--"}));
}
