// The window says what happened: why the list is empty, the whole text of a label that does not
// fit (drawn with an ellipsis, shown in a tooltip), and a box with the address when the browser
// cannot be started or fails.
#include "GuiTestSupport.h"
#include "MainFrameFixture.h"
#include "platform/gui/ToolTips.h"
#include "ui/controls/LabelLayout.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::vector<std::uint8_t> Reply(const std::string& description, const std::string& model, int host) {
    const auto bytes = DiscoveryReply::Encode(Ipv4FromBytes(192, 0, 2, static_cast<std::uint8_t>(host)),
                                              {0x02, 0x51, 0x4D, 0x00, 0x00, static_cast<std::uint8_t>(host)},
                                              model, description);
    return {bytes.begin(), bytes.end()};
}

// The rows, at or below row `y`, where a label's text puts ink: where it differs from the same
// label without its text. The caption changes as the program changes it (the row's skin is
// repainted beneath; a bare WM_SETTEXT makes Windows' own static control paint its box at once).
bool InkFrom(CLumStatic& label, int y) {
    const gui_test::Picture drawn = gui_test::GrabWindow(label);
    const std::u16string text = label.GetWindowText();
    label.SetCaption(u"");
    const gui_test::Picture blank = gui_test::GrabWindow(label);
    label.SetCaption(text);
    for (int row = y; row < drawn.height; ++row)
        for (int x = 0; x < drawn.width; ++x)
            if (drawn.At(x, row) != blank.At(x, row))
                return true;
    return false;
}

std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Standard error goes to a file for the life of the object, readable while it lasts.
class StderrFile {
public:
    StderrFile()
        : m_path(std::filesystem::temp_directory_path() / ("qm12-stderr-" + std::to_string(::getpid()))) {
        std::fflush(stderr);
        m_saved = ::dup(2);
        FILE* file = std::fopen(m_path.string().c_str(), "w");
        ::dup2(::fileno(file), 2);
        std::fclose(file);
    }
    ~StderrFile() {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        std::filesystem::remove(m_path);
    }
    std::string Text() const {
        std::fflush(stderr);
        std::ifstream in(m_path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_path;
    int m_saved = -1;
};

// PATH holds only a directory with the given xdg-open script (none when empty).
class OpenerPath {
public:
    explicit OpenerPath(const std::string& script)
        : m_dir(std::filesystem::temp_directory_path() / ("qm12-path-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_dir);
        if (!script.empty()) {
            std::ofstream(m_dir / "xdg-open") << script;
            std::filesystem::permissions(m_dir / "xdg-open", std::filesystem::perms::owner_all);
        }
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        gui_test::SetEnvironment("PATH", (m_dir.string() + ":/usr/bin:/bin").c_str());
        if (script.empty())
            gui_test::SetEnvironment("PATH", m_dir.string().c_str());
    }
    ~OpenerPath() {
        gui_test::SetEnvironment("PATH", m_oldPath.c_str());
        std::filesystem::remove_all(m_dir);
    }

private:
    std::filesystem::path m_dir;
    std::string m_oldPath;
};

} // namespace

TEST_F(MainFrameTest, TheEmptyListSaysWhy) {
    // No adapter at all: nothing was scanned.
    m_source.Adapters.clear();
    CMainFrame& none = OpenWindow(0);
    EXPECT_TRUE(none.EmptyListLabel().IsWindowVisible());
    EXPECT_EQ(none.EmptyListLabel().GetWindowText(), u"No network adapter with an IPv4 address to scan");
    none.DestroyWindow();
    m_frame.reset();
    m_sockets.Scripts.clear(); // no socket was opened: its script is still there

    // An adapter was scanned and nobody answered.
    m_source.Adapters = {MakeNetAdapter("lo", {{"127.0.0.1", "255.0.0.0"}})};
    CMainFrame& frame = OpenWindow(0);
    EXPECT_TRUE(frame.EmptyListLabel().IsWindowVisible());
    EXPECT_EQ(frame.EmptyListLabel().GetWindowText(), u"No devices found");
    // The text is one centred line in the band of the list's middle row.
    EXPECT_EQ(ChildRect(frame.EmptyListLabel()), XYWH(43, 130 + 4 * 34, 562, 34));

    // It goes as soon as devices are listed, and comes back when they are gone.
    Rescan(2);
    EXPECT_FALSE(frame.EmptyListLabel().IsWindowVisible());
    Rescan(0);
    EXPECT_TRUE(frame.EmptyListLabel().IsWindowVisible());
    EXPECT_EQ(frame.EmptyListLabel().GetWindowText(), u"No devices found");
}

TEST_F(MainFrameTest, TheEmptyListSaysWhenAnotherProgramHoldsThePort) {
    // The only adapter's bind finds the port taken: that, not a missing address, is why.
    InitImageStore();
    m_sockets.Scripts.push_back({.bindError = EADDRINUSE, .events = {}});
    ScanContext context(m_adapters, m_devices, m_source, m_sockets);
    m_frame = std::make_unique<CMainFrame>(context);
    ASSERT_TRUE(m_frame->Create(res::kDialogMainWindow, nullptr));
    EXPECT_TRUE(m_frame->EmptyListLabel().IsWindowVisible());
    EXPECT_EQ(m_frame->EmptyListLabel().GetWindowText(), u"Port 28011 is in use by another program");

    // Once the port is free again, the next pass says what it found.
    Rescan(0);
    EXPECT_EQ(m_frame->EmptyListLabel().GetWindowText(), u"No devices found");
}

TEST(LabelLayout, TextFitsWhenNoLargerThanTheRoomItIsSeenIn) {
    struct Case {
        const char* name;
        SIZE needed, room;
        bool fits;
    };
    const Case cases[] = {
        {"smaller", {80, 16}, {150, 24}, true},
        {"exactly as wide and high", {150, 24}, {150, 24}, true},
        {"a pixel too wide", {151, 16}, {150, 24}, false},
        {"a second line the row cuts", {140, 32}, {150, 24}, false},
        {"nothing is seen", {1, 1}, {0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelLayout::TextFits(c.needed, c.room), c.fits) << c.name;
    // The ellipsis keeps the alignment and makes one line.
    EXPECT_EQ(LabelLayout::EllipsisFormat(DT_CENTER | DT_WORDBREAK),
              DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

TEST_F(MainFrameTest, ALongTextEndsInAnEllipsisAndItsTooltipShowsItWhole) {
    const std::string description = "Behind the bread bin in the kitchen";
    SocketScript script;
    script.events.push_back(SocketEvent::Datagram(Reply(description, "QM-2000-PLUS-AV", 1)));
    script.events.push_back(SocketEvent::Datagram(Reply("Hall", "QM-500W", 2)));
    m_sockets.Scripts.push_back(std::move(script));
    InitImageStore();
    ScanContext context(m_adapters, m_devices, m_source, m_sockets);
    m_frame = std::make_unique<CMainFrame>(context);
    ASSERT_TRUE(m_frame->Create(res::kDialogMainWindow, nullptr));
    CMainFrame& frame = *m_frame;

    CRemDev& cut = frame.Row(0);
    CRemDev& whole = frame.Row(1);
    cut.Label(0).UpdateWindow();
    cut.Label(1).UpdateWindow();
    whole.Label(0).UpdateWindow();
    // Cut texts are one line (no ink below it: no second line cut in half) and offer a tooltip;
    // a text that fits offers none.
    const gui_test::PointerShield shield;
    const int lineBottom = 17;
    EXPECT_FALSE(InkFrom(cut.Label(0), lineBottom));
    EXPECT_FALSE(InkFrom(cut.Label(1), lineBottom));
    EXPECT_TRUE(InkFrom(cut.Label(0), 0));
    EXPECT_EQ(GetToolTipText(cut.Label(0)), u"Behind the bread bin in the kitchen");
    EXPECT_EQ(GetToolTipText(cut.Label(1)), u"QM-2000-PLUS-AV");
    EXPECT_EQ(GetToolTipText(whole.Label(0)), u"");
    EXPECT_EQ(GetToolTipText(cut.Label(2)), u"");

    // Resting the pointer over the cut text shows the whole text after half a second. The label
    // lets the pointer through: the row hears the movement.
    // The time counts from the pointer's arrival: putting it there may already be a movement the
    // row hears (Qt's offscreen desktop makes one).
    RECT label;
    cut.Label(0).GetWindowRect(&label);
    const auto start = std::chrono::steady_clock::now();
    gui_test::SetPointerPosition(POINT{label.left + 20, label.top + 8});
    cut.ScreenToClient(&label);
    gui_test::MovePointer(cut, POINT{label.left + 20, label.top + 8});
    EXPECT_EQ(ShownToolTipText(), u"");
    while (ShownToolTipText().empty() && Since(start) < std::chrono::seconds(5))
        gui_test::RunMessagesFor(std::chrono::milliseconds(10));
    EXPECT_EQ(ShownToolTipText(), u"Behind the bread bin in the kitchen");
    // Not at once: the desktop's timers may end their wait a twentieth early (Qt's coarse timers).
    EXPECT_GE(Since(start).count(), kToolTipDelayMs * 9 / 10);

    // Leaving puts it away.
    RECT window;
    frame.GetWindowRect(&window);
    gui_test::SetPointerPosition(POINT{window.right + 50, window.bottom + 50});
    gui_test::PointerLeaves(cut);
    EXPECT_EQ(ShownToolTipText(), u"");
}

TEST_F(MainFrameTest, ABrowserThatCannotOpenThePageGetsABoxWithTheAddress) {
    struct Case {
        const char* name;
        std::string opener; // empty: there is no xdg-open at all
        bool box;
    };
    const Case cases[] = {
        {"no opener", "", true},
        {"the opener fails", "#!/bin/sh\nexit 4\n", true},
        {"the opener succeeds", "#!/bin/sh\nexit 0\n", false},
    };
    // The box is logged instead of shown: nobody could close it here.
    gui_test::SetEnvironment("QUELLMARK_MESSAGE_BOX_LOG", "1");
    CMainFrame& frame = OpenWindow(3);
    for (const Case& c : cases) {
        OpenerPath path(c.opener);
        StderrFile err;
        frame.Row(1).SendMessage(WM_COMMAND, MAKEWPARAM(res::kCtlRowConnect, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(frame.Row(1).ConnectButton().GetSafeHwnd()));
        const auto start = std::chrono::steady_clock::now();
        // Long enough for a failing opener to end; a box comes at once then.
        while (err.Text().find("192.0.2.2") == std::string::npos &&
               Since(start) < std::chrono::milliseconds(c.box ? 5000 : 1000))
            gui_test::RunMessagesFor(std::chrono::milliseconds(10));
        const std::string text = err.Text();
        if (c.box) {
            EXPECT_NE(text.find("The device's page could not be opened."), std::string::npos)
                << c.name << text;
            EXPECT_NE(text.find("http://192.0.2.2"), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(text.find("could not be opened"), std::string::npos) << c.name;
        }
    }
}
