// The session's end reaches the program as a termination request on its own thread.
#include "platform/shell/TerminationSignals.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

BOOL CALLBACK FindHiddenWindow(HWND window, LPARAM found) {
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (lstrcmpW(className, L"QuellmarkTerminationSignals") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND SignalWindow() {
    HWND window = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindHiddenWindow, reinterpret_cast<LPARAM>(&window));
    return window;
}

TEST(TerminationSignalsWin32, TheSessionsEndIsATerminationRequest) {
    std::vector<int> signals;
    {
        TerminationSignals watch([&signals](int number) { signals.push_back(number); });
        ASSERT_TRUE(watch.IsInstalled());
        const HWND window = SignalWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(::IsWindowVisible(window));
        EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, 0), TRUE); // the session may end
        ::SendMessageW(window, WM_ENDSESSION, FALSE, 0);                   // it did not
        EXPECT_TRUE(signals.empty());
        ::SendMessageW(window, WM_ENDSESSION, TRUE, 0);
        EXPECT_EQ(signals, (std::vector<int>{SIGTERM}));
    }
    EXPECT_EQ(SignalWindow(), nullptr); // gone with the object
}

// Ctrl+C in the program's console comes from a thread of the console's; the request is served by
// the user-interface thread's messages.
TEST(TerminationSignalsWin32, CtrlCInTheConsoleIsAnInterruptRequestOnThisThread) {
    // A console of this process alone, so that the event reaches nobody else.
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole());
    ::SetConsoleCtrlHandler(nullptr, FALSE); // Ctrl+C handled, not ignored
    std::vector<int> signals;
    DWORD servedOn = 0;
    TerminationSignals watch([&](int number) {
        signals.push_back(number);
        servedOn = ::GetCurrentThreadId();
    });
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const DWORD until = ::GetTickCount() + 10000;
    while (signals.empty() && ::GetTickCount() < until) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageW(&message);
        }
    }
    EXPECT_EQ(signals, (std::vector<int>{SIGINT}));
    EXPECT_EQ(servedOn, ::GetCurrentThreadId());
    ::FreeConsole();
}

} // namespace
