// The desktop's popup tracking: owner-drawn items are measured and drawn through the owner window
// and then by the CMenu attached to their menu; keys walk the items and choose one, whose command
// is returned or posted to the owner.
#include "platform/menu/CMenu.h"
#include "platform/menu/win32/PopupTracking.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// As the program's manifest declares it, so that the system's pixels are the device's.
const bool g_perMonitorAware =
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE) ||
    ::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext()) != DPI_AWARENESS_UNAWARE;

// What the owner window heard of the popup.
struct OwnerLog {
    int measureRequests = 0;
    int drawRequests = 0;
    std::vector<WPARAM> commands;
};
OwnerLog g_owner;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MEASUREITEM:
        ++g_owner.measureRequests;
        return TRUE;
    case WM_DRAWITEM:
        ++g_owner.drawRequests;
        return TRUE;
    case WM_COMMAND:
        g_owner.commands.push_back(wParam);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND MakeOwner() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PopupTrackingTestOwner";
    ::RegisterClassW(&windowClass);
    const HWND owner = ::CreateWindowExW(0, L"PopupTrackingTestOwner", L"owner", WS_OVERLAPPEDWINDOW, 10, 10, 200,
                                         100, nullptr, nullptr, windowClass.hInstance, nullptr);
    // Hidden, as the main window is while it sits in the tray (and a shown one takes Wine seconds
    // to destroy without a window manager).
    ::SetForegroundWindow(owner);
    return owner;
}

// A menu that measures its owner-drawn items as 80 x 20 and keeps what it was asked.
class RecordingMenu : public CMenu {
public:
    void MeasureItem(MEASUREITEMSTRUCT* measure) override {
        measuredData.push_back(measure->itemData);
        measure->itemWidth = 80;
        measure->itemHeight = 20;
    }
    void DrawItem(DRAWITEMSTRUCT* draw) override {
        drawnData.push_back(draw->itemData);
        drawHeights.push_back(draw->rcItem.bottom - draw->rcItem.top);
        if (draw->hDC == nullptr) {
            drawnWithoutContext = true;
        }
        if (nested) {
            nestedResult = nested->TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr);
            nested = nullptr;
        }
    }
    std::vector<UINT_PTR> measuredData;
    std::vector<UINT_PTR> drawnData;
    std::vector<LONG> drawHeights;
    bool drawnWithoutContext = false;
    CMenu* nested = nullptr;
    BOOL nestedResult = -1;
};

BOOL CALLBACK FindOurPopup(HWND window, LPARAM found) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) && lstrcmpW(className, L"#32768") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Presses keys into this process's popup once it shows, from another thread, as a user would
// while the tracking's own loop runs.
class KeysIntoPopup {
public:
    explicit KeysIntoPopup(std::vector<UINT> keys)
        : m_thread([this, keys = std::move(keys)] {
              HWND popup = nullptr;
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (!popup && std::chrono::steady_clock::now() < until) {
                  ::EnumWindows(FindOurPopup, reinterpret_cast<LPARAM>(&popup));
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
              m_found = popup != nullptr;
              if (popup) {
                  ::GetWindowRect(popup, &m_rect);
              }
              for (UINT key : keys) {
                  Press(popup, key);
              }
              // A popup still open after its keys would hold the test for good: Escape until it
              // closes (the expectations then say what went wrong).
              for (int tries = 0; tries < 100 && popup && ::IsWindowVisible(popup); ++tries) {
                  if (tries >= 20) {
                      Press(popup, VK_ESCAPE);
                  }
              }
          }) {}
    ~KeysIntoPopup() { Join(); }
    bool Join() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_found;
    }
    // Where the popup stood, in the system's pixels.
    RECT Rect() const { return m_rect; }

private:
    static void Press(HWND popup, UINT key) {
        ::PostMessageW(popup, WM_KEYDOWN, key, 0);
        ::PostMessageW(popup, WM_KEYUP, key, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::atomic<bool> m_found{false};
    RECT m_rect{};
    std::thread m_thread;
};

void Pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::DispatchMessageW(&message);
    }
}

class PopupTracking : public ::testing::Test {
protected:
    void SetUp() override {
        g_owner = OwnerLog{};
        m_owner = MakeOwner();
        ASSERT_NE(m_owner, nullptr);
        ASSERT_TRUE(menu.CreatePopupMenu());
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, 1, UINT_PTR{0x101}));
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, 2, UINT_PTR{0x102}));
    }
    void TearDown() override { ::DestroyWindow(m_owner); }

    // What CMenu::TrackPopupMenu does with its owner's window handle (the window library's CWnd
    // is not needed for it).
    BOOL Track(UINT flags) { return TrackOwnerDrawnPopup(menu.GetSafeHmenu(), flags, POINT{50, 50}, m_owner); }

    RecordingMenu menu;
    HWND m_owner = nullptr;
};

TEST_F(PopupTracking, OwnerDrawRequestsReachTheOwnerThenTheMenuAndTheChosenCommandIsReturned) {
    KeysIntoPopup keys({VK_DOWN, VK_DOWN, VK_RETURN});
    const BOOL chosen = Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD);
    ASSERT_TRUE(keys.Join()) << "the popup never showed";
    EXPECT_EQ(chosen, 2);
    // Each item measured once by the owner and by the menu, with its own data; every draw too.
    EXPECT_EQ(g_owner.measureRequests, 2);
    EXPECT_EQ(menu.measuredData, (std::vector<UINT_PTR>{0x101, 0x102}));
    EXPECT_EQ(g_owner.drawRequests, static_cast<int>(menu.drawnData.size()));
    ASSERT_FALSE(menu.drawnData.empty());
    EXPECT_FALSE(menu.drawnWithoutContext);
    for (LONG height : menu.drawHeights) {
        EXPECT_EQ(height, 20);
    }
    Pump();
    EXPECT_TRUE(g_owner.commands.empty()); // returned, not posted
}

TEST_F(PopupTracking, WithoutReturnCommandTheChoiceIsPostedToTheOwner) {
    KeysIntoPopup keys({VK_DOWN, VK_RETURN});
    EXPECT_TRUE(Track(TPM_LEFTALIGN));
    ASSERT_TRUE(keys.Join());
    Pump();
    EXPECT_EQ(g_owner.commands, (std::vector<WPARAM>{1}));
}

TEST_F(PopupTracking, EscapeChoosesNothing) {
    KeysIntoPopup keys({VK_ESCAPE});
    EXPECT_EQ(Track(TPM_RETURNCMD), 0);
    ASSERT_TRUE(keys.Join());
    Pump();
    EXPECT_TRUE(g_owner.commands.empty());
}

TEST_F(PopupTracking, WithoutAnOwnerTheMenuStillMeasuresAndDraws) {
    KeysIntoPopup keys({VK_DOWN, VK_RETURN});
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 50, 50, nullptr), 1);
    ASSERT_TRUE(keys.Join());
    EXPECT_EQ(menu.measuredData.size(), 2u);
    EXPECT_FALSE(menu.drawnData.empty());
    EXPECT_EQ(g_owner.measureRequests, 0);
}

TEST_F(PopupTracking, ItemsOfAnOpenedPopupAreMeasuredAndDrawnByThatPopupsMenu) {
    RecordingMenu inner;
    ASSERT_TRUE(inner.CreatePopupMenu());
    ASSERT_TRUE(inner.AppendMenu(MF_STRING, 7, UINT_PTR{0x201}));
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(inner.GetSafeHmenu()), UINT_PTR{0x103}));
    KeysIntoPopup keys({VK_UP, VK_RIGHT, VK_RETURN}); // the last item, its popup, its first item
    EXPECT_EQ(Track(TPM_RETURNCMD), 7);
    ASSERT_TRUE(keys.Join());
    EXPECT_EQ(menu.measuredData, (std::vector<UINT_PTR>{0x101, 0x102, 0x103}));
    EXPECT_EQ(inner.measuredData, (std::vector<UINT_PTR>{0x201}));
    ASSERT_FALSE(inner.drawnData.empty());
    EXPECT_EQ(inner.drawnData.front(), UINT_PTR{0x201});
}

TEST_F(PopupTracking, OneAtATimeAndNeverADeadOrEmptyMenu) {
    CMenu other;
    ASSERT_TRUE(other.CreatePopupMenu());
    EXPECT_FALSE(TrackOwnerDrawnPopup(other.GetSafeHmenu(), TPM_RETURNCMD, POINT{}, m_owner)); // empty
    ASSERT_TRUE(other.AppendMenu(MF_STRING, 9, u"nine"));
    menu.nested = &other; // tried while the first popup draws
    KeysIntoPopup keys({VK_ESCAPE});
    Track(TPM_RETURNCMD);
    ASSERT_TRUE(keys.Join());
    EXPECT_EQ(menu.nestedResult, FALSE);
    const HMENU dead = other.GetSafeHmenu();
    other.DestroyMenu();
    CMenu holder;
    EXPECT_FALSE(holder.Attach(dead));
    EXPECT_FALSE(holder.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr));
}

// The point a popup is asked for is on the layer's logical screen (where the pointer reads); the
// popup's corner is that point in the system's pixels: at 200 % twice it.
TEST_F(PopupTracking, ThePopupOpensAtTheLogicalPointsPixels) {
    ASSERT_TRUE(g_perMonitorAware);
    KeysIntoPopup keys({VK_ESCAPE});
    EXPECT_EQ(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, 50, 60, nullptr), 0);
    ASSERT_TRUE(keys.Join());
    const int dpi = static_cast<int>(::GetDpiForSystem());
    if (const char* expected = std::getenv("QUELLMARK_EXPECT_DPI")) {
        EXPECT_EQ(dpi, std::atoi(expected));
    }
    EXPECT_NEAR(keys.Rect().left, ::MulDiv(50, dpi, 96), 2);
    EXPECT_NEAR(keys.Rect().top, ::MulDiv(60, dpi, 96), 2);
}

} // namespace
