#pragma once

// SIGTERM, SIGINT and SIGHUP (a log-out, kill, Ctrl+C in a terminal) delivered as a call on the
// user-interface thread, so the program can end the way its own Exit command does instead of
// dying with its tray icon, worker thread and socket file left behind.
//
// The handler only writes the signal's number to a pipe; the event loop watches the pipe. While
// the object lives the three signals no longer end the process by themselves.
//
// On Windows the same requests are the console's (Ctrl+C and Ctrl+Break as SIGINT; its window
// closed, a log-off or a shut-down as SIGTERM, when the program has a console) and the session's
// end (WM_ENDSESSION, as SIGTERM). A hidden window of the user-interface thread hears the latter and
// gets the former posted from the console's handler thread.

#include <functional>
#include <memory>

class QSocketNotifier;

class TerminationSignals {
public:
    // Needs the application object (the event loop's thread). onSignal gets the signal number.
    explicit TerminationSignals(std::function<void(int)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool IsInstalled() const;

private:
#if !defined(_WIN32)
    void OnReadable();

    int m_readFd = -1;
    int m_writeFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(int)> m_onSignal;
#endif
#if defined(_WIN32)
    // The hidden window's procedure reaches the object through this.
    friend struct TerminationWindow;

    void* m_window = nullptr; // HWND
    std::function<void(int)> m_onSignal;
#endif
};
