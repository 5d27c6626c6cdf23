// The Win32 backend: a CWnd is an HWND and its messages are the system's. These tests run real
// windows under Wine on a display and drive them with real messages.

#include "MessagePump.h"
#include "TestTemplates.h"

#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Accessibility.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/CDialog.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CScrollBar.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/CWinApp.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/Cursor.h"
#include "platform/gui/Icon.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

// As the program's manifest declares it: the windows get the monitor's DPI, and the layer scales.
// (Wine 8 knows per-monitor awareness, not yet its second version.)
const bool g_perMonitorAware =
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE) ||
    ::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext()) != DPI_AWARENESS_UNAWARE;

// Device pixels of a logical length at the window's DPI (the identity at 96 DPI). A run for a
// given DPI (QUELLMARK_EXPECT_DPI, set with the Wine prefix's) checks that the windows have it.
int Device(HWND handle, int logical) {
    const int dpi = static_cast<int>(::GetDpiForWindow(handle));
    if (const char* expected = std::getenv("QUELLMARK_EXPECT_DPI")) {
        EXPECT_EQ(dpi, std::atoi(expected));
    }
    return ::MulDiv(logical, dpi, 96);
}

// Runs the thread's messages until `done` or `limitMs` have passed.
void Pump() {
    PumpUntil([] { return false; }, 100);
}

RECT Rect(int x, int y, int width, int height) {
    return RECT{x, y, x + width, y + height};
}

// A plain window that writes down what reached its handlers.
class RecordingWnd : public CWnd {
public:
    struct Call {
        UINT message;
        UINT flags;
        POINT point;
    };
    std::vector<Call> calls;
    std::vector<UINT_PTR> timers;
    int paints = 0;
    RECT lastPaint{};
    int ncDestroys = 0;
    std::vector<std::pair<WORD, WORD>> commands;
    int closes = 0;
    int leaves = 0;
    struct Scroll {
        UINT code;
        UINT pos;
        CScrollBar* bar;
    };
    std::vector<Scroll> scrolls;
    std::vector<std::pair<CWnd*, UINT>> cursorAsks;

    BOOL CreatePopup(int width = 200, int height = 100) {
        return CreateEx(0, kWindowClassPlain, u"recording", WS_POPUP | WS_VISIBLE, Rect(40, 40, width, height), nullptr,
                        0);
    }

protected:
    void OnMouseMove(UINT flags, POINT point) override { calls.push_back({WM_MOUSEMOVE, flags, point}); }
    void OnLButtonDown(UINT flags, POINT point) override { calls.push_back({WM_LBUTTONDOWN, flags, point}); }
    void OnNcLButtonDown(UINT hitTest, POINT point) override { calls.push_back({WM_NCLBUTTONDOWN, hitTest, point}); }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override {
        calls.push_back({WM_KEYDOWN, key, POINT{static_cast<LONG>(repeat), static_cast<LONG>(flags)}});
    }
    void OnSize(UINT type, int cx, int cy) override { calls.push_back({WM_SIZE, type, POINT{cx, cy}}); }
    void OnTimer(UINT_PTR id) override { timers.push_back(id); }
    void OnPaint() override {
        CPaintDC dc(this);
        ++paints;
        lastPaint = dc.m_ps.rcPaint;
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    void OnClose() override { ++closes; }
    void OnMouseLeave() override { ++leaves; }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override { scrolls.push_back({code, pos, bar}); }
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override {
        cursorAsks.emplace_back(wnd, hitTest);
        return CWnd::OnSetCursor(wnd, hitTest, message);
    }
    void PostNcDestroy() override { ++ncDestroys; }
};

TEST(Win32Messages, HandlersGetTheMessageArguments) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup());
    ASSERT_TRUE(::IsWindow(wnd.m_hWnd));
    EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
    wnd.calls.clear();

    const HWND h = wnd.m_hWnd;
    ::SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKEPOINTLPARAM(Device(h, -3), Device(h, 17)));
    ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKEPOINTLPARAM(Device(h, 5), Device(h, 6)));
    ::SendMessageW(wnd.m_hWnd, WM_KEYDOWN, VK_DOWN, MAKELPARAM(2, 0x50));
    ::SendMessageW(wnd.m_hWnd, WM_CLOSE, 0, 0);

    ASSERT_EQ(wnd.calls.size(), 3u);
    EXPECT_EQ(wnd.calls[0].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(wnd.calls[0].flags, static_cast<UINT>(MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(wnd.calls[0].point.x, -3);
    EXPECT_EQ(wnd.calls[0].point.y, 17);
    EXPECT_EQ(wnd.calls[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(wnd.calls[1].point.x, 5);
    EXPECT_EQ(wnd.calls[2].flags, static_cast<UINT>(VK_DOWN));
    EXPECT_EQ(wnd.calls[2].point.x, 2);    // repeat count
    EXPECT_EQ(wnd.calls[2].point.y, 0x50); // scan code and flags
    // OnClose without Default() keeps the window.
    EXPECT_EQ(wnd.closes, 1);
    EXPECT_TRUE(wnd.IsWindow());

    // A resize arrives as the system sends it.
    wnd.MoveWindow(40, 40, 321, 123);
    ASSERT_FALSE(wnd.calls.empty());
    EXPECT_EQ(wnd.calls.back().message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(wnd.calls.back().point.x, 321);
    EXPECT_EQ(wnd.calls.back().point.y, 123);

    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(wnd.ncDestroys, 1);
}

// A push button whose press the test watches, passing it on to the system's button.
class WatchedButton : public CButton {
public:
    int presses = 0;
    std::vector<DRAWITEMSTRUCT> draws;

    void DrawItem(DRAWITEMSTRUCT* drawItem) override { draws.push_back(*drawItem); }

protected:
    void OnLButtonDown(UINT flags, POINT point) override {
        ++presses;
        CButton::OnLButtonDown(flags, point); // Default(): the system's button takes the capture
    }
};

TEST(Win32Messages, DefaultReachesTheSystemControlAndItsClickReachesTheParent) {
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreatePopup());
    WatchedButton button;
    ASSERT_TRUE(button.Create(u"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, Rect(10, 10, 80, 24), &parent, 1234));
    EXPECT_EQ(button.GetDlgCtrlID(), 1234);
    EXPECT_EQ(button.GetParent(), &parent);
    EXPECT_EQ(button.GetWindowText(), u"Go");

    ::SendMessageW(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKEPOINTLPARAM(5, 5));
    EXPECT_EQ(button.presses, 1);
    EXPECT_EQ(CWnd::GetCapture(), &button);
    ::SendMessageW(button.m_hWnd, WM_LBUTTONUP, 0, MAKEPOINTLPARAM(5, 5));
    Pump();
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], std::make_pair(WORD{1234}, WORD{BN_CLICKED}));

    // Released outside: no click.
    parent.commands.clear();
    ::SendMessageW(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKEPOINTLPARAM(5, 5));
    ::SendMessageW(button.m_hWnd, WM_LBUTTONUP, 0, MAKEPOINTLPARAM(500, 5));
    Pump();
    EXPECT_TRUE(parent.commands.empty());
}

// The system routes no input to a disabled window, but a message sent to one reaches its control,
// as does an accessibility client's BM_CLICK: whatever brings it, a disabled button stays still.
TEST(Win32Messages, ADisabledButtonNeverPressesNorClicksWhateverBringsTheMessage) {
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreatePopup());
    WatchedButton button;
    ASSERT_TRUE(button.Create(u"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, Rect(10, 10, 80, 24), &parent, 1234));
    const HWND h = button.m_hWnd;
    auto send = [h](UINT message, WPARAM wParam, LPARAM lParam = MAKEPOINTLPARAM(5, 5)) {
        ::SendMessageW(h, message, wParam, lParam);
    };
    struct Case {
        const char* name;
        std::function<void()> act; // starts with the button enabled
    };
    const Case cases[] = {
        {"pointer", [&] {
             button.EnableWindow(FALSE);
             send(WM_LBUTTONDOWN, MK_LBUTTON);
             send(WM_LBUTTONUP, 0);
         }},
        {"double click", [&] {
             button.EnableWindow(FALSE);
             send(WM_LBUTTONDBLCLK, MK_LBUTTON);
             send(WM_LBUTTONUP, 0);
         }},
        {"Space", [&] {
             button.EnableWindow(FALSE);
             send(WM_KEYDOWN, VK_SPACE, 0);
             send(WM_KEYUP, VK_SPACE, 0);
         }},
        {"BM_CLICK", [&] {
             button.EnableWindow(FALSE);
             send(BM_CLICK, 0, 0);
         }},
        {"pressed, then disabled, then released", [&] {
             send(WM_LBUTTONDOWN, MK_LBUTTON);
             button.EnableWindow(FALSE);
             send(WM_LBUTTONUP, 0);
         }},
        {"Space down, then disabled, then up", [&] {
             send(WM_KEYDOWN, VK_SPACE, 0);
             button.EnableWindow(FALSE);
             send(WM_KEYUP, VK_SPACE, 0);
         }},
    };
    for (const Case& c : cases) {
        parent.commands.clear();
        button.EnableWindow(TRUE);
        c.act();
        Pump();
        EXPECT_TRUE(parent.commands.empty()) << c.name;
        EXPECT_NE(::GetCapture(), h) << c.name;
        EXPECT_EQ(::SendMessageW(h, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << c.name;
    }
    // Enabled again, the same messages click.
    button.EnableWindow(TRUE);
    parent.commands.clear();
    send(BM_CLICK, 0, 0);
    send(WM_LBUTTONDOWN, MK_LBUTTON);
    send(WM_LBUTTONUP, 0);
    Pump();
    EXPECT_EQ(parent.commands.size(), 2u);
}

// Windows leaves the focus nowhere when the focused window is disabled; the layer keeps it there,
// as the other backend does, and gives it back on enabling unless it went elsewhere meanwhile.
TEST(Win32Windows, AButtonDisabledWhileFocusedKeepsTheFocusForItsReturn) {
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreatePopup());
    CButton first;
    CButton second;
    ASSERT_TRUE(first.Create(u"One", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, Rect(10, 10, 80, 24), &parent, 1));
    ASSERT_TRUE(second.Create(u"Two", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, Rect(10, 40, 80, 24), &parent, 2));
    first.SetFocus();
    ASSERT_EQ(::GetFocus(), first.m_hWnd);

    first.EnableWindow(FALSE);
    EXPECT_NE(::GetFocus(), first.m_hWnd); // the system's rule
    EXPECT_EQ(CWnd::GetFocus(), &first);
    first.EnableWindow(TRUE);
    EXPECT_EQ(::GetFocus(), first.m_hWnd);
    EXPECT_EQ(CWnd::GetFocus(), &first);

    // The focus moved on while the button was grey: enabling it takes nothing back.
    first.EnableWindow(FALSE);
    EXPECT_EQ(second.SetFocus(), &first);
    first.EnableWindow(TRUE);
    EXPECT_EQ(::GetFocus(), second.m_hWnd);
    EXPECT_EQ(CWnd::GetFocus(), &second);
}

TEST(Win32Messages, OwnerDrawRequestsAreHandedBackToTheButton) {
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreatePopup());
    WatchedButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, Rect(10, 10, 80, 24), &parent, 77));
    button.draws.clear();
    button.Invalidate();
    button.UpdateWindow();
    ASSERT_FALSE(button.draws.empty());
    EXPECT_EQ(button.draws.back().CtlID, 77u);
    EXPECT_EQ(button.draws.back().hwndItem, button.m_hWnd);
    EXPECT_EQ(button.draws.back().rcItem.right, 80);
    EXPECT_EQ(button.draws.back().itemState & ODS_DISABLED, 0u);

    button.EnableWindow(FALSE);
    button.UpdateWindow();
    ASSERT_FALSE(button.draws.empty());
    EXPECT_NE(button.draws.back().itemState & ODS_DISABLED, 0u);
}

TEST(Win32Windows, PaintingReachesOnPaintWithTheInvalidArea) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup(200, 100));
    wnd.UpdateWindow();
    wnd.paints = 0;
    RECT area{10, 20, 30, 40};
    wnd.InvalidateRect(&area, FALSE);
    RECT pending{};
    EXPECT_TRUE(wnd.GetUpdateRect(&pending));
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.paints, 1);
    EXPECT_EQ(wnd.lastPaint.left, 10);
    EXPECT_EQ(wnd.lastPaint.top, 20);
    EXPECT_EQ(wnd.lastPaint.right, 30);
    EXPECT_EQ(wnd.lastPaint.bottom, 40);
    EXPECT_FALSE(wnd.GetUpdateRect(&pending));
}

// A parent that paints itself one colour, and an owner-drawn child that draws nothing at all.
class FilledWnd : public RecordingWnd {
public:
    static constexpr COLORREF kColour = RGB(20, 140, 220);

protected:
    void OnPaint() override {
        CPaintDC dc(this);
        RECT client{};
        GetClientRect(&client);
        dc.FillSolidRect(client, kColour);
    }
};

class BareButton : public CButton {
public:
    void DrawItem(DRAWITEMSTRUCT*) override {}

protected:
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

// As on the other backend, where children are composed over their parent: a child that paints
// before its parent's pending paint still stands on the parent's face where it draws nothing
// (the system takes a painted child's area out of the parent's pending paint).
TEST(Win32Windows, AChildPaintedBeforeItsParentShowsTheParentWhereItDrawsNothing) {
    FilledWnd parent;
    ASSERT_TRUE(parent.CreatePopup(200, 100));
    BareButton child;
    ASSERT_TRUE(child.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, Rect(60, 30, 40, 20), &parent, 9));
    RECT pending{};
    ASSERT_TRUE(parent.GetUpdateRect(&pending)); // nothing painted yet
    child.Invalidate();
    child.UpdateWindow();
    parent.UpdateWindow();
    HDC dc = ::GetDC(parent.m_hWnd);
    const COLORREF centre = ::GetPixel(dc, Device(parent.m_hWnd, 80), Device(parent.m_hWnd, 40));
    const COLORREF beside = ::GetPixel(dc, Device(parent.m_hWnd, 10), Device(parent.m_hWnd, 10));
    ::ReleaseDC(parent.m_hWnd, dc);
    EXPECT_EQ(beside, FilledWnd::kColour);
    EXPECT_EQ(centre, FilledWnd::kColour);
}

TEST(Win32Windows, TimersFireByIdAndStop) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup());
    EXPECT_EQ(wnd.SetTimer(7, 10), 7u);
    EXPECT_TRUE(wnd.IsTimerRunning(7));
    EXPECT_FALSE(wnd.IsTimerRunning(8));
    ASSERT_TRUE(PumpUntil([&] { return wnd.timers.size() >= 2; }));
    EXPECT_EQ(wnd.timers[0], 7u);
    EXPECT_TRUE(wnd.KillTimer(7));
    EXPECT_FALSE(wnd.IsTimerRunning(7));
    EXPECT_FALSE(wnd.KillTimer(7));
    wnd.timers.clear();
    Pump();
    Pump();
    EXPECT_TRUE(wnd.timers.empty());
}

TEST(Win32Windows, PropertiesAndTheWindowThatCarriesOne) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup());
    EXPECT_EQ(wnd.GetProp(u"QUELLMARK-TEST-MARK"), 0);
    EXPECT_EQ(FindTopLevelWindowWithProp(u"QUELLMARK-TEST-MARK"), nullptr);
    EXPECT_TRUE(wnd.SetProp(u"QUELLMARK-TEST-MARK", 42));
    EXPECT_EQ(wnd.GetProp(u"QUELLMARK-TEST-MARK"), 42);
    EXPECT_EQ(wnd.GetProp(u"quellmark-test-other"), 0);
    EXPECT_EQ(FindTopLevelWindowWithProp(u"QUELLMARK-TEST-MARK"), wnd.m_hWnd);
    EXPECT_TRUE(wnd.SetProp(u"QUELLMARK-TEST-MARK", 0));
    EXPECT_EQ(FindTopLevelWindowWithProp(u"QUELLMARK-TEST-MARK"), nullptr);
    const std::vector<HWND> windows = EnumTopLevelWindows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), wnd.m_hWnd), windows.end());
}

TEST(Win32Windows, RegionIsTheWindowsOwnCopy) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup(200, 100));
    HRGN shape = ::CreateRoundRectRgn(0, 0, 201, 101, 20, 20);
    EXPECT_NE(wnd.SetWindowRgn(shape, TRUE), 0);
    ::DeleteObject(shape); // the caller's to delete: the window keeps its own
    HRGN now = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(wnd.m_hWnd, now), COMPLEXREGION);
    RECT box{};
    ::GetRgnBox(now, &box);
    EXPECT_EQ(box.right, 200);
    EXPECT_FALSE(::PtInRegion(now, 0, 0));
    EXPECT_TRUE(::PtInRegion(now, 100, 50));
    ::DeleteObject(now);
    EXPECT_NE(wnd.SetWindowRgn(static_cast<HRGN>(nullptr), TRUE), 0);
}

class WatchedStatic : public CStatic {
public:
    int moves = 0;

protected:
    void OnMouseMove(UINT flags, POINT point) override {
        ++moves;
        CStatic::OnMouseMove(flags, point);
    }
};

TEST(Win32Windows, SubclassWindowAttachesAWindowMadeElsewhereOnce) {
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreatePopup());
    HWND label = ::CreateWindowExW(0, L"STATIC", L"text", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent.m_hWnd,
                                   reinterpret_cast<HMENU>(5), nullptr, nullptr);
    ASSERT_NE(label, nullptr);
    // Before: a stand-in object that reaches the window through its handle.
    CWnd* standIn = CWnd::FromHandle(label);
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->GetWindowText(), u"text");

    WatchedStatic watched;
    EXPECT_TRUE(watched.SubclassWindow(label));
    EXPECT_EQ(CWnd::FromHandle(label), &watched);
    ::SendMessageW(label, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(watched.moves, 1);
    // The system's static still does its part (Default(): its text).
    ::SendMessageW(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"new"));
    EXPECT_EQ(watched.GetWindowText(), u"new");

    WatchedStatic second;
    EXPECT_FALSE(second.SubclassWindow(label));
    EXPECT_FALSE(watched.SubclassWindow(parent.m_hWnd)); // already has a window
}

// A window with a private message, as the main window has for its worker's hand-over.
class PrivateMessageWnd : public RecordingWnd {
public:
    static constexpr UINT kMessage = WM_USER + 0x25;
    std::atomic<DWORD> handledOn{0};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kMessage) {
            handledOn = ::GetCurrentThreadId();
            return static_cast<LRESULT>(wParam) + 1;
        }
        return RecordingWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(Win32Messages, AnotherThreadsSendIsHandledOnTheWindowsThreadAndWaitsForIt) {
    PrivateMessageWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup());
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> sent{false};
    std::thread worker([&] {
        answer = ::SendMessageW(wnd.m_hWnd, PrivateMessageWnd::kMessage, 41, 0);
        sent = true;
    });
    // The user-interface thread waits for the worker without its message loop.
    const ULONGLONG end = ::GetTickCount64() + 2000;
    while (!sent && ::GetTickCount64() < end) {
        ServePendingSends();
        ::Sleep(1);
    }
    const bool servedInTime = sent;
    PumpUntil([&] { return sent.load(); }); // never leave the worker blocked
    worker.join();
    EXPECT_TRUE(servedInTime);
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(wnd.handledOn, ::GetCurrentThreadId());
}

TEST(Win32Messages, PointerLeavesAWindowOnlyWhenItLeavesItsChildrenToo) {
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreatePopup(200, 100));
    RecordingWnd child;
    ASSERT_TRUE(child.CreateEx(0, kWindowClassPlain, u"", WS_CHILD | WS_VISIBLE, Rect(10, 10, 80, 24), &parent, 3));
    parent.UpdateWindow();
    POINT origin{0, 0};
    ::ClientToScreen(parent.m_hWnd, &origin);
    auto moveTo = [&](int x, int y) {
        ::SetCursorPos(origin.x + Device(parent.m_hWnd, x), origin.y + Device(parent.m_hWnd, y));
        Pump();
    };

    moveTo(150, 70); // over the window
    ASSERT_TRUE(PumpUntil([&] { return !parent.calls.empty(); })) << "no pointer events on this display";
    moveTo(40, 20); // into its child: the window has not been left
    ASSERT_TRUE(PumpUntil([&] { return !child.calls.empty(); }));
    Pump();
    Pump();
    EXPECT_EQ(parent.leaves, 0);
    moveTo(150, 70); // back; then away from both
    moveTo(600, 600);
    EXPECT_TRUE(PumpUntil([&] { return parent.leaves == 1; }));
    EXPECT_EQ(child.leaves, 1);
    Pump();
    EXPECT_EQ(parent.leaves, 1);
}

TEST(Win32Controls, ScrollBarClampsAndTellsItsParentWithItself) {
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreatePopup());
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, Rect(180, 0, 17, 100), &parent, 40));
    SCROLLINFO info{};
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = 9;
    info.nPage = 4;
    info.nPos = 100;
    EXPECT_EQ(bar.SetScrollInfo(&info), 6); // max - page + 1
    EXPECT_EQ(bar.GetScrollPos(), 6);
    EXPECT_TRUE(bar.AreArrowsEnabled());
    SCROLLINFO read{};
    EXPECT_TRUE(bar.GetScrollInfo(&read));
    EXPECT_EQ(read.nMax, 9);
    EXPECT_EQ(read.nPage, 4u);
    EXPECT_EQ(bar.SetScrollPos(2), 6);

    // A page that covers the range disables the arrows, and the bar stays.
    info.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nPage = 10;
    bar.SetScrollInfo(&info);
    EXPECT_FALSE(bar.AreArrowsEnabled());
    EXPECT_TRUE(bar.IsWindowVisible());

    // What the user does reaches the parent with the code, the thumb position and the bar.
    ::SendMessageW(parent.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 3), reinterpret_cast<LPARAM>(bar.m_hWnd));
    ASSERT_EQ(parent.scrolls.size(), 1u);
    EXPECT_EQ(parent.scrolls[0].code, static_cast<UINT>(SB_THUMBTRACK));
    EXPECT_EQ(parent.scrolls[0].pos, 3u);
    EXPECT_EQ(parent.scrolls[0].bar, &bar);
}

TEST(Win32Controls, CursorsAndTheWindowAskedForOne) {
    EXPECT_NE(LoadStandardCursor(32649), nullptr); // IDC_HAND
    EXPECT_EQ(LoadStandardCursor(32649), LoadStandardCursor(32649));
    // Not a resource of this program.
    EXPECT_EQ(LoadCursorResource(31999), nullptr);
    EXPECT_EQ(LoadIconResource(31999), nullptr);

    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup());
    ::SendMessageW(wnd.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    ASSERT_EQ(wnd.cursorAsks.size(), 1u);
    EXPECT_EQ(wnd.cursorAsks[0].first, &wnd);
    EXPECT_EQ(wnd.cursorAsks[0].second, static_cast<UINT>(HTCLIENT));
}

// What a screen reader gets through the system's accessibility (MSAA) for a window's client.
// (Wine's standard object gives every window the client role; the system's gives a button the
// push button's, which is not checked here.)
struct Accessible {
    std::u16string name;
};

Accessible ReadAccessible(HWND handle) {
    Accessible result;
    IAccessible* object = nullptr;
    HRESULT made = ::AccessibleObjectFromWindow(handle, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&object));
    if (FAILED(made) || !object) {
        ADD_FAILURE() << "no accessible object: " << std::hex << made;
        return result;
    }
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (SUCCEEDED(object->get_accName(self, &name)) && name) {
        result.name = reinterpret_cast<const char16_t*>(name);
        ::SysFreeString(name);
    }
    object->Release();
    return result;
}

TEST(Win32Accessibility, WindowsThatShowNoTextAreNamedLabelsKeepTheirs) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        RecordingWnd parent;
        ASSERT_TRUE(parent.CreatePopup());
        WatchedButton close;
        ASSERT_TRUE(close.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, Rect(10, 10, 17, 17), &parent, 5));
        CWnd row;
        ASSERT_TRUE(row.CreateEx(0, kWindowClassDialog, u"", WS_CHILD | WS_VISIBLE, Rect(0, 40, 200, 40), &parent, 6));
        CStatic label;
        ASSERT_TRUE(label.Create(u"Shown", WS_CHILD | WS_VISIBLE, Rect(30, 10, 60, 17), &parent, 7));

        SetAccessibleName(close, u"Close");
        SetAccessibleName(row, u"Device 1, 192.168.0.20");
        SetAccessibleName(label, u"Something else");

        EXPECT_EQ(ReadAccessible(close.m_hWnd).name, u"Close");
        EXPECT_EQ(ReadAccessible(row.m_hWnd).name, u"Device 1, 192.168.0.20");
        // A label is read by the text it shows, which a name never replaces.
        EXPECT_EQ(label.GetWindowText(), u"Shown");
        EXPECT_EQ(ReadAccessible(label.m_hWnd).name, u"Shown");
    }
    ::CoUninitialize();
}

// --- Scale: the layer's numbers are logical pixels, the system's device pixels ---

TEST(Win32Scale, GeometryPointerAndPaintingAreLogical) {
    ASSERT_TRUE(g_perMonitorAware);
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup(200, 100));
    RECT device{};
    ::GetClientRect(wnd.m_hWnd, &device);
    EXPECT_EQ(device.right, Device(wnd.m_hWnd, 200));
    EXPECT_EQ(device.bottom, Device(wnd.m_hWnd, 100));
    RECT logical{};
    wnd.GetClientRect(&logical);
    EXPECT_EQ(logical.right, 200);
    EXPECT_EQ(logical.bottom, 100);

    // A child sits at its logical place, scaled whole.
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, kWindowClassPlain, u"", WS_CHILD | WS_VISIBLE, Rect(10, 20, 30, 40), &wnd, 9));
    RECT place{};
    ::GetWindowRect(child.m_hWnd, &place);
    ::MapWindowPoints(HWND_DESKTOP, wnd.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, Device(wnd.m_hWnd, 10));
    EXPECT_EQ(place.bottom, Device(wnd.m_hWnd, 60));
    // Its screen rectangle comes back to the same client rectangle.
    RECT back{};
    child.GetWindowRect(&back);
    wnd.ScreenToClient(&back);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, 20);
    EXPECT_EQ(back.right, 40);
    EXPECT_EQ(back.bottom, 60);

    wnd.calls.clear();
    ::SendMessageW(wnd.m_hWnd, WM_MOUSEMOVE, 0, MAKEPOINTLPARAM(Device(wnd.m_hWnd, 11), Device(wnd.m_hWnd, 21)));
    ASSERT_EQ(wnd.calls.size(), 1u);
    EXPECT_EQ(wnd.calls[0].point.x, 11);
    EXPECT_EQ(wnd.calls[0].point.y, 21);

    wnd.UpdateWindow();
    RECT area{10, 20, 30, 40};
    wnd.InvalidateRect(&area, FALSE);
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.lastPaint.left, 10);
    EXPECT_EQ(wnd.lastPaint.top, 20);
    EXPECT_EQ(wnd.lastPaint.right, 30);
    EXPECT_EQ(wnd.lastPaint.bottom, 40);
}

// The screen is logical too: the window's place and size, the pointer, a client point on the
// screen and the screen's metrics are one system at any DPI. At 200 % the device screen is the
// logical one doubled from the monitor's corner (the primary monitor's is 0, 0).
TEST(Win32Scale, ScreenPointsOfEveryKindAgree) {
    ASSERT_TRUE(g_perMonitorAware);
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup(200, 100));
    const HWND handle = wnd.m_hWnd;
    RECT window{};
    wnd.GetWindowRect(&window);
    EXPECT_EQ(window.left, 40);
    EXPECT_EQ(window.top, 40);
    EXPECT_EQ(window.right, 240);
    EXPECT_EQ(window.bottom, 140);
    RECT device{};
    ::GetWindowRect(handle, &device);
    EXPECT_EQ(device.left, Device(handle, 40));
    EXPECT_EQ(device.right, Device(handle, 240));

    wnd.SetWindowPos(nullptr, 60, 70, 300, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetWindowRect(handle, &device);
    EXPECT_EQ(device.left, Device(handle, 60));
    EXPECT_EQ(device.top, Device(handle, 70));
    EXPECT_EQ(device.right, Device(handle, 360));
    EXPECT_EQ(device.bottom, Device(handle, 220));

    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, kWindowClassPlain, u"", WS_CHILD | WS_VISIBLE, Rect(10, 20, 30, 40), &wnd, 9));
    POINT onScreen{15, 25};
    wnd.ClientToScreen(&onScreen);
    EXPECT_EQ(onScreen.x, 75);
    EXPECT_EQ(onScreen.y, 95);
    RECT childOnScreen{};
    child.GetWindowRect(&childOnScreen);
    EXPECT_TRUE(::PtInRect(&childOnScreen, onScreen));

    // The pointer put on that point by the system reads as that point.
    ASSERT_TRUE(::SetCursorPos(Device(handle, 75), Device(handle, 95)));
    POINT pointer{};
    ASSERT_TRUE(GetCursorPos(&pointer));
    EXPECT_EQ(pointer.x, 75);
    EXPECT_EQ(pointer.y, 95);
    wnd.ScreenToClient(&pointer);
    EXPECT_EQ(pointer.x, 15);
    EXPECT_EQ(pointer.y, 25);

    // A press on the frame reports its screen point as the pointer does.
    wnd.calls.clear();
    ::SendMessageW(handle, WM_NCLBUTTONDOWN, HTCAPTION, MAKEPOINTLPARAM(Device(handle, 75), Device(handle, 95)));
    ASSERT_EQ(wnd.calls.size(), 1u);
    EXPECT_EQ(wnd.calls[0].point.x, 75);
    EXPECT_EQ(wnd.calls[0].point.y, 95);

    // The screen's metrics are logical; the sizes of the system's own drawing stay its own.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), (::GetSystemMetrics)(SM_CXSCREEN) * 96 / Device(handle, 96));
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), (::GetSystemMetrics)(SM_CYFULLSCREEN) * 96 / Device(handle, 96));
    EXPECT_EQ(GetSystemMetrics(SM_CYMENU), (::GetSystemMetrics)(SM_CYMENU));
}

// How the main window centres itself: half the screen's free area less half its own size. The
// window's middle must be the screen's middle in the system's pixels (at 200 % a window once
// stood half its logical width right of it, the screen's pixels taken for the window's: 332 px for
// the main window; this one is smaller, to fit the test's screen at 200 %).
TEST(Win32Scale, AWindowCentredByTheScreensMetricsIsCentred) {
    ASSERT_TRUE(g_perMonitorAware);
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup(400, 300));
    const int x = std::max((GetSystemMetrics(SM_CXFULLSCREEN) - 400) / 2, 0);
    const int y = std::max((GetSystemMetrics(SM_CYFULLSCREEN) - 300) / 2, 0);
    wnd.SetWindowPos(&CWnd::wndTop, x, y, 400, 300, SWP_SHOWWINDOW);
    RECT device{};
    ::GetWindowRect(wnd.m_hWnd, &device);
    const int slack = Device(wnd.m_hWnd, 2); // the halves rounded down
    EXPECT_NEAR(device.left + device.right, (::GetSystemMetrics)(SM_CXFULLSCREEN), slack);
    EXPECT_NEAR(device.top + device.bottom, (::GetSystemMetrics)(SM_CYFULLSCREEN), slack);
    EXPECT_EQ(device.right - device.left, Device(wnd.m_hWnd, 400));
}

// A native control draws itself on the context its erase request had: the scale the layer gave
// that context for the handler must not outlive the request (at 200 % a scroll bar drew itself
// twice as large, only the left half of its top arrow showing).
TEST(Win32Scale, AContextLentForAnEraseGoesBackAsItCame) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup(200, 100));
    HDC dc = ::GetDC(wnd.m_hWnd);
    ASSERT_NE(dc, nullptr);
    ::SetViewportOrgEx(dc, 3, 4, nullptr);
    ::SendMessageW(wnd.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    XFORM transform{};
    ASSERT_TRUE(::GetWorldTransform(dc, &transform));
    EXPECT_EQ(transform.eM11, 1.0f);
    EXPECT_EQ(transform.eM22, 1.0f);
    EXPECT_EQ(::GetGraphicsMode(dc), GM_COMPATIBLE);
    POINT viewport{};
    ::GetViewportOrgEx(dc, &viewport);
    EXPECT_EQ(viewport.x, 3);
    EXPECT_EQ(viewport.y, 4);
    ::ReleaseDC(wnd.m_hWnd, dc);
}

TEST(Win32Scale, ADpiChangeKeepsTheLogicalLayout) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup(200, 100));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, kWindowClassPlain, u"", WS_CHILD | WS_VISIBLE, Rect(10, 20, 30, 40), &wnd, 9));
    HRGN shape = ::CreateRectRgn(0, 0, 100, 50);
    wnd.SetWindowRgn(shape, FALSE);
    ::DeleteObject(shape);
    const UINT dpi = ::GetDpiForWindow(wnd.m_hWnd);

    // The window moves to a monitor of twice the DPI: it takes the suggested rectangle, its
    // child and its shape follow.
    RECT before{};
    ::GetWindowRect(wnd.m_hWnd, &before);
    RECT suggested{before.left, before.top, before.left + 2 * (before.right - before.left),
                   before.top + 2 * (before.bottom - before.top)};
    ::SendMessageW(wnd.m_hWnd, WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi), reinterpret_cast<LPARAM>(&suggested));

    RECT now{};
    ::GetWindowRect(wnd.m_hWnd, &now);
    EXPECT_EQ(now.right - now.left, suggested.right - suggested.left);
    RECT place{};
    ::GetWindowRect(child.m_hWnd, &place);
    ::MapWindowPoints(HWND_DESKTOP, wnd.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 2 * Device(wnd.m_hWnd, 10));
    EXPECT_EQ(place.top, 2 * Device(wnd.m_hWnd, 20));
    EXPECT_EQ(place.right, 2 * Device(wnd.m_hWnd, 40));
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(wnd.m_hWnd, region), ERROR);
    RECT box{};
    ::GetRgnBox(region, &box);
    ::DeleteObject(region);
    EXPECT_EQ(box.right, 2 * Device(wnd.m_hWnd, 100));
    EXPECT_EQ(box.bottom, 2 * Device(wnd.m_hWnd, 50));
}

// --- Dialogs ---

constexpr UINT kPanelTemplate = 9101;
constexpr int kOkId = IDOK;
constexpr int kOtherId = 1001;
constexpr int kLabelId = 1002;

DialogTemplate PanelTemplate() {
    DialogTemplate dialog;
    dialog.id = static_cast<int>(kPanelTemplate);
    dialog.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    dialog.exStyle = WS_EX_APPWINDOW;
    dialog.fontFace = u"Tahoma";
    dialog.fontPoints = 9;
    dialog.rect = Rect(30, 30, 665, 520);
    auto control = [](int id, const char16_t* cls, DWORD style, RECT rect, const char16_t* text) {
        DialogControlTemplate c;
        c.id = id;
        c.className = cls;
        c.style = style;
        c.rect = rect;
        c.text = text;
        return c;
    };
    dialog.controls = {
        control(kOkId, u"button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, Rect(600, 8, 17, 17), u""),
        control(kOtherId, u"button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, Rect(13, 481, 99, 27),
                u"Other"),
        control(kLabelId, u"static", WS_CHILD | WS_VISIBLE | SS_LEFT, Rect(24, 47, 301, 19), u"Label"),
    };
    return dialog;
}

class PanelDialog : public CDialog {
public:
    PanelDialog() : CDialog(kPanelTemplate) {}
    WatchedButton ok;
    std::function<void(PanelDialog&)> onInit;
    int others = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kOkId, ok); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        if (onInit) {
            onInit(*this);
        }
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == kOtherId) {
            ++others;
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
};

class Win32Dialog : public ::testing::Test {
protected:
    void SetUp() override { SetTestTemplate(PanelTemplate()); }
};

TEST_F(Win32Dialog, ControlsStandAtTheTemplatesPixelRectangles) {
    PanelDialog dialog;
    ASSERT_TRUE(dialog.Create(kPanelTemplate));
    RECT client{};
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.right, 665);
    EXPECT_EQ(client.bottom, 520);
    RECT device{};
    ::GetClientRect(dialog.m_hWnd, &device);
    EXPECT_EQ(device.right, Device(dialog.m_hWnd, 665));
    EXPECT_EQ(device.bottom, Device(dialog.m_hWnd, 520));
    for (const DialogControlTemplate& control : PanelTemplate().controls) {
        HWND item = dialog.GetDlgItemHandle(control.id);
        ASSERT_NE(item, nullptr) << control.id;
        RECT r{};
        ::GetWindowRect(item, &r);
        ::MapWindowPoints(HWND_DESKTOP, dialog.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, Device(item, control.rect.left)) << control.id;
        EXPECT_EQ(r.top, Device(item, control.rect.top)) << control.id;
        EXPECT_EQ(r.right, Device(item, control.rect.right)) << control.id;
        EXPECT_EQ(r.bottom, Device(item, control.rect.bottom)) << control.id;
        // Every control has the template's font.
        EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(item, WM_GETFONT, 0, 0)), dialog.GetDialogFont());
    }
    EXPECT_NE(dialog.GetDialogFont(), nullptr);
    EXPECT_EQ(dialog.GetFont(), dialog.GetDialogFont());
    // DDX_Control attached the member in OnInitDialog.
    EXPECT_EQ(dialog.ok.m_hWnd, dialog.GetDlgItemHandle(kOkId));
    EXPECT_EQ(CWnd::FromHandle(dialog.ok.m_hWnd), &dialog.ok);
    // Its owner-draw requests reach it through the dialog.
    dialog.ok.draws.clear();
    dialog.ok.Invalidate();
    dialog.ok.UpdateWindow();
    EXPECT_FALSE(dialog.ok.draws.empty());
}

TEST_F(Win32Dialog, EndDialogGivesDoModalsResultAndDestroysTheWindow) {
    PanelDialog dialog;
    HWND seen = nullptr;
    dialog.onInit = [&](PanelDialog& self) {
        seen = self.m_hWnd;
        self.SetTimer(1, 10);
    };
    struct Ender : PanelDialog {
        void OnTimer(UINT_PTR) override { EndDialog(7); }
    } ender;
    ender.onInit = dialog.onInit;
    EXPECT_EQ(ender.DoModal(), 7);
    EXPECT_NE(seen, nullptr);
    EXPECT_FALSE(::IsWindow(seen));
    EXPECT_EQ(ender.m_hWnd, nullptr);
}

TEST_F(Win32Dialog, KeysOfTheModalLoop) {
    struct Case {
        const char* name;
        std::vector<WPARAM> keys;
        INT_PTR result;
        int others;
    };
    const Case cases[] = {
        {"Escape cancels", {VK_ESCAPE}, IDCANCEL, 0},
        {"Enter clicks the focused OK button", {VK_RETURN}, IDOK, 0},
        {"Tab then Enter clicks the focused button", {VK_TAB, VK_RETURN, VK_ESCAPE}, IDCANCEL, 1},
    };
    for (const Case& c : cases) {
        PanelDialog dialog;
        dialog.onInit = [&](PanelDialog& self) {
            // The first tab stop (OK) gets the focus once the dialog shows; Tab's next stop is
            // the other push button (the label is no tab stop).
            for (WPARAM key : c.keys) {
                self.PostMessage(WM_KEYDOWN, key, 1);
            }
        };
        EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
        EXPECT_EQ(dialog.others, c.others) << c.name;
    }
}

TEST_F(Win32Dialog, QuitRequestEndsTheLoopWithMinusOne) {
    PanelDialog dialog;
    dialog.onInit = [](PanelDialog&) { ::PostQuitMessage(3); };
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(Win32Dialog, MissingTemplateFailsWithMinusOne) {
    CDialog dialog(4242);
    EXPECT_EQ(dialog.DoModal(), -1);
}

class ModalApp : public CWinApp {
public:
    BOOL InitInstance() override {
        PanelDialog dialog;
        m_pMainWnd = &dialog;
        dialog.onInit = [](PanelDialog&) { ::PostQuitMessage(5); };
        modalResult = dialog.DoModal();
        m_pMainWnd = nullptr;
        return FALSE;
    }
    INT_PTR modalResult = 0;
};

TEST_F(Win32Dialog, ApplicationExitCodeIsTheQuitRequests) {
    ModalApp app;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(AfxWinMain(1, argv), 5);
    EXPECT_EQ(app.modalResult, -1);
}

} // namespace
