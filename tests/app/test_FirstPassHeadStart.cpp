// The first pass started before the toolkit, and the main window taking it over: the window must
// come up exactly as it does after a pass of its own.
#include "MainFrameFixture.h"
#include "app/FirstPassHeadStart.h"

#include <string>

namespace {

class FirstPassHeadStartTest : public MainFrameTest {
protected:
    ScanContext Context() { return ScanContext(m_adapters, m_devices, m_source, m_sockets); }

    // A window that takes the head start's pass over.
    CMainFrame& OpenWindowAfter(FirstPassHeadStart& headStart) {
        InitImageStore();
        m_frame = std::make_unique<CMainFrame>(Context());
        m_frame->TakeOverFirstPass([&headStart] { return headStart.Finish(); });
        m_frame->StartFirstPass(); // the window starts no pass of its own now
        EXPECT_TRUE(m_frame->Create(res::kDialogMainWindow, nullptr));
        return *m_frame;
    }

    std::u16string EmptyListText() { return m_frame->EmptyListLabel().GetWindowText(); }
};

} // namespace

TEST_F(FirstPassHeadStartTest, TheWindowShowsThePassItTookOver) {
    NextScanFinds(3);
    FirstPassHeadStart headStart;
    ASSERT_TRUE(headStart.Start(Context()));
    EXPECT_FALSE(headStart.Start(Context())); // once only
    CMainFrame& frame = OpenWindowAfter(headStart);

    EXPECT_TRUE(frame.IsWindowVisible());
    EXPECT_FALSE(frame.IsScanning());
    EXPECT_EQ(frame.RowCount(), 3);
    EXPECT_EQ(frame.Row(2).EntryTexts()[kDisplayDescription], u"Device 3");
    EXPECT_FALSE(frame.EmptyListLabel().IsWindowVisible());
    // The pass's own reading only: the head start does not read the inventory ahead of its pass,
    // and the window runs no pass.
    EXPECT_EQ(m_source.Calls, 1);

    // Later passes are the window's own, handed over by message as ever.
    Rescan(5);
    EXPECT_EQ(frame.RowCount(), 5);
}

TEST_F(FirstPassHeadStartTest, AnEmptyListSaysWhatThePassTookOverDid) {
    // Whether the pass probed anything decides the empty list's text: the count must come over
    // with the pass. Each case against a window that ran the same pass itself.
    struct Case {
        const char* name;
        bool adapter;
    };
    for (const Case c : {Case{"nothing answered", true}, Case{"nothing to scan", false}}) {
        if (!c.adapter)
            m_source.Adapters.clear();
        OpenWindow(0);
        const std::u16string expected = EmptyListText();
        TearDown();

        NextScanFinds(0);
        FirstPassHeadStart headStart;
        ASSERT_TRUE(headStart.Start(Context()));
        OpenWindowAfter(headStart);
        EXPECT_TRUE(m_frame->EmptyListLabel().IsWindowVisible()) << c.name;
        EXPECT_EQ(EmptyListText(), expected) << c.name;
        TearDown();
    }
}
