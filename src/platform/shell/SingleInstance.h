#pragma once

// The single-instance channel: one running copy per user.
//
// Two things stand in for a named mutex and a marked window. A lock (flock on a file in a private
// directory of the user) tells whether another copy runs: the kernel drops it when its holder
// ends, so a crash leaves nothing that blocks the next start. A local socket beside it, opened by
// the first copy only once its main window carries its marker, is how a second copy asks it to
// bring that window forward. A second copy that finds the lock held but nobody listening (the
// first copy is still starting, or closing) raises nothing.
//
// The directory is the user's runtime directory when it is the user's own and takes a file;
// otherwise a directory of the user's own in the temporary directory, made 0700 and checked
// (owner, mode, no symbolic link) before use. Nothing another user made is trusted: a lock they
// planted could otherwise keep the program from starting. When no place works the program runs
// without the channel, after saying so once.
//
// Both files are named after the marker and the user id, so users of one machine never meet.
//
// A Wayland compositor brings a window forward only for a token it handed out for that purpose
// (to the launcher that started the second copy, in XDG_ACTIVATION_TOKEN, or in DESKTOP_STARTUP_ID
// on desktops that keep the older name). The second copy shows no window and cannot use it, so it
// passes it on with its request: "raise TOKEN\n" instead of "raise\n". The first copy serves the
// request with the token in its own XDG_ACTIVATION_TOKEN, where the toolkit takes it from when the
// window asks to be activated, and removes it afterwards.
//
// On Windows the channel is what the desktop offers for it: a named mutex in the user's session
// (Local\), named after the marker and the user's security id, tells whether another copy runs; the
// kernel drops it with its last holder. The first copy listens with a message-only window of the
// same name; a second copy finds it, lets that process take the foreground
// (AllowSetForegroundWindow) and sends it the raise request, served on its user-interface thread.
// There is no activation token there.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;

class SingleInstance {
public:
    // The directory is chosen from the environment when the lock is claimed.
    explicit SingleInstance(std::u16string_view marker);
    // The directory is given (tests); it is used as it is.
    SingleInstance(std::u16string_view marker, std::string directory);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first copy (it now holds the lock until it ends). When no
    // directory takes a lock this counts as a first copy too: better two copies than none.
    bool Claim();

    // First copy: accept raise requests from now on; each calls onRaise on the user-interface
    // thread. A stale socket a crashed copy left behind is replaced. False when it cannot listen
    // (the program runs on without the channel).
    bool Listen(std::function<void()> onRaise);
    bool IsListening() const;

    // Stops listening and removes the socket file; the destructor does it too.
    void Close();

    // Second copy: ask the running copy to bring its window forward, with this process's
    // activation token when it has one (ActivationTokenFromEnvironment). False when no copy
    // listens. Waits up to waitMs for the request to be taken.
    bool RequestRaise(int waitMs = 2000);

#if !defined(_WIN32)
    // The names used, for tests and messages. Empty when no directory works.
    const std::string& LockPath() const { return m_lockPath; }
    const std::string& SocketPath() const { return m_socketPath; }
#endif

    // The exact text a second copy sends without a token; with one, "raise " TOKEN "\n".
    static constexpr std::string_view kRaiseRequest = "raise\n";
    // A token is 1 to kMaxTokenLength printable ASCII characters other than space; anything else
    // is not passed on.
    static constexpr std::size_t kMaxTokenLength = 255;
    static bool IsValidToken(std::string_view token);
    // The token the launcher gave this process: XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID;
    // empty when neither holds a valid one.
    static std::string ActivationTokenFromEnvironment();

    // The directories to try, best first: the runtime directory when it is the caller's own, then
    // the private one in the temporary directory, named like the files (made when missing). Ones that fail
    // the checks are left out; problem tells why the private one was.
    std::vector<std::string> CandidateDirectories(std::string* problem) const;

private:
#if !defined(_WIN32)
    struct Client;
    void UseDirectory(const std::string& directory);
    bool TryLock(const std::string& directory, bool* heldByOther);
    void OnConnection();
    void OnClientReadable(Client* client);
    void Raise(const std::string& token);
    void DropClient(Client* client);

    std::string m_name;
    std::string m_directory; // fixed by the second constructor
    std::string m_lockPath;
    std::string m_socketPath;
    int m_lockFd = -1;
    bool m_withoutLock = false; // no place took the lock; the program runs without the channel
    int m_listenFd = -1;
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::vector<std::unique_ptr<QSocketNotifier>> m_retired;
    std::function<void()> m_onRaise;
#endif
#if defined(_WIN32)
    // The listener window's procedure reaches the object through this.
    friend struct SingleInstanceListener;

    std::u16string m_name; // the mutex's and the listener window's, after the marker and the user
    void* m_mutex = nullptr; // HANDLE
    bool m_withoutLock = false;
    void* m_listener = nullptr; // HWND
    std::function<void()> m_onRaise;
#endif
};
