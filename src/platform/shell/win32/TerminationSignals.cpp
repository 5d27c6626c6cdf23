#include "platform/shell/TerminationSignals.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <csignal>

namespace {

constexpr wchar_t kWindowClass[] = L"QuellmarkTerminationSignals";
constexpr UINT kSignalMessage = WM_APP + 0x5A;
// The console gives a handler 5 s after its window is closed, then ends the process.
constexpr DWORD kConsoleCloseWaitMs = 4500;
// How long the session's end waits for the program's own Exit to be served.
constexpr auto kSessionEndPump = std::chrono::seconds(2);

std::atomic<HWND> g_window{nullptr};
// Several requests in a row ask for the same thing once.
std::atomic<bool> g_pending{false};

// Set when the object is gone: the program has ended its way. Never closed, as a console
// handler may still wait on it.
HANDLE EndedEvent() {
    static const HANDLE ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return ended;
}

int SignalFor(DWORD consoleEvent) {
    return consoleEvent == CTRL_C_EVENT || consoleEvent == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
}

// Runs on a thread of the console's.
BOOL WINAPI OnConsoleEvent(DWORD consoleEvent) {
    const HWND window = g_window.load();
    if (!window) {
        return FALSE;
    }
    if (!g_pending.exchange(true)) {
        ::PostMessageW(window, kSignalMessage, static_cast<WPARAM>(SignalFor(consoleEvent)), 0);
    }
    // The process ends when this returns from these three: give the program the time to end first.
    if (consoleEvent == CTRL_CLOSE_EVENT || consoleEvent == CTRL_LOGOFF_EVENT ||
        consoleEvent == CTRL_SHUTDOWN_EVENT) {
        ::WaitForSingleObject(EndedEvent(), kConsoleCloseWaitMs);
    }
    return TRUE;
}

// After WM_ENDSESSION returns the process may end at any moment: the program's Exit, posted by
// onSignal, is served here while the session waits.
void ServePostedMessages() {
    const auto until = std::chrono::steady_clock::now() + kSessionEndPump;
    MSG message;
    while (std::chrono::steady_clock::now() < until && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

} // namespace

struct TerminationWindow {
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<TerminationSignals*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        switch (message) {
        case kSignalMessage:
            g_pending = false;
            if (self && self->m_onSignal) {
                self->m_onSignal(static_cast<int>(wParam));
            }
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE && self && self->m_onSignal) {
                self->m_onSignal(SIGTERM);
                ServePostedMessages();
            }
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
        }
    }
};

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TerminationWindow::Procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassW(&windowClass); // fails harmlessly when registered before
    // A top-level window, never shown: the session's end is sent to top-level windows only.
    const HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                          nullptr, instance, nullptr);
    if (!window) {
        return;
    }
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_window = window;
    EndedEvent();
    g_pending = false;
    g_window = window;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals() {
    if (!m_window) {
        return;
    }
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_window = nullptr;
    ::DestroyWindow(static_cast<HWND>(m_window));
    ::SetEvent(EndedEvent());
}

bool TerminationSignals::IsInstalled() const {
    return m_window != nullptr;
}
