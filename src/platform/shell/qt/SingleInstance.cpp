#include "platform/shell/SingleInstance.h"

#include "platform/gui/qt/StartupToken.h"
#include "platform/shell/qt/StartupNotification.h"

#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kRaiseAnswer = '1';
// Connections served at once. Only the user's own processes can connect; the bound keeps one
// that loops from using up the program's descriptors. A second copy sends its request at once, so
// a connection still silent after the time-out is dropped when the next one comes; and when all
// places are taken, the oldest connection gives way to the new one: idle connections can never
// keep a second start from raising the window.
constexpr std::size_t kMaxClients = 8;
constexpr std::chrono::milliseconds kClientTimeout{2000};

// A directory counts when it is a real directory (not a link to one) of this user that nobody
// else can write to; a private one must also be closed to everybody else.
bool IsOwnDirectory(const std::string& path, bool requirePrivate) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
                    (info.st_mode & (requirePrivate ? 077 : 022)) == 0;
    ::close(fd);
    return ok;
}

bool MakeAddress(const std::string& path, sockaddr_un* address) {
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.data(), path.size());
    return true;
}

enum class Request { Incomplete, Invalid, Complete };

// What has arrived so far: the start of a request, a whole one (its token, empty for none, in
// token), or something else.
Request ParseRequest(std::string_view received, std::string* token) {
    constexpr std::string_view verb = "raise";
    if (received.size() <= verb.size())
        return verb.starts_with(received) ? Request::Incomplete : Request::Invalid;
    if (!received.starts_with(verb))
        return Request::Invalid;
    std::string_view rest = received.substr(verb.size());
    if (rest == "\n") {
        token->clear();
        return Request::Complete;
    }
    if (rest.front() != ' ')
        return Request::Invalid;
    rest.remove_prefix(1);
    const bool ended = !rest.empty() && rest.back() == '\n';
    if (ended)
        rest.remove_suffix(1);
    if (rest.size() > SingleInstance::kMaxTokenLength ||
        (!rest.empty() && !SingleInstance::IsValidToken(rest)) || (ended && rest.empty()))
        return Request::Invalid;
    if (!ended)
        return Request::Incomplete;
    token->assign(rest);
    return Request::Complete;
}

// XDG_ACTIVATION_TOKEN holds token while the raise request is served, then what it held before.
class ActivationTokenScope {
public:
    explicit ActivationTokenScope(const std::string& token) : m_active(!token.empty()) {
        if (!m_active)
            return;
        if (const char* previous = std::getenv(kVariable))
            m_previous = previous;
        ::setenv(kVariable, token.c_str(), 1);
    }
    ~ActivationTokenScope() {
        if (!m_active)
            return;
        if (m_previous)
            ::setenv(kVariable, m_previous->c_str(), 1);
        else
            ::unsetenv(kVariable);
    }
    ActivationTokenScope(const ActivationTokenScope&) = delete;
    ActivationTokenScope& operator=(const ActivationTokenScope&) = delete;

private:
    static constexpr const char* kVariable = "XDG_ACTIVATION_TOKEN";
    bool m_active;
    std::optional<std::string> m_previous;
};

std::string NameFor(std::u16string_view marker) {
    // The marker is ASCII; anything else would not belong in a file name anyway.
    std::string name;
    for (char16_t c : marker)
        name.push_back(c < 0x80 && c != u'/' ? static_cast<char>(c) : '_');
    return name + "-" + std::to_string(::getuid());
}

} // namespace

struct SingleInstance::Client {
    int fd = -1;
    std::chrono::steady_clock::time_point connected;
    std::unique_ptr<QSocketNotifier> notifier;
    std::string received;
};

SingleInstance::SingleInstance(std::u16string_view marker) : m_name(NameFor(marker)) {}

SingleInstance::SingleInstance(std::u16string_view marker, std::string directory)
    : m_name(NameFor(marker)), m_directory(std::move(directory)) {
    UseDirectory(m_directory);
}

SingleInstance::~SingleInstance() {
    Close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleInstance::UseDirectory(const std::string& directory) {
    m_lockPath = directory + "/" + m_name + ".lock";
    m_socketPath = directory + "/" + m_name + ".sock";
}

std::vector<std::string> SingleInstance::CandidateDirectories(std::string* problem) const {
    std::vector<std::string> directories;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsOwnDirectory(runtime, false))
        directories.emplace_back(runtime);

    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary && *temporary == '/' ? temporary : "/tmp";
    const std::string own = base + "/" + m_name;
    // mkdir never follows a link at the last component, and refuses to replace anything there.
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        *problem = own + ": " + std::strerror(errno);
    } else if (!IsOwnDirectory(own, true)) {
        *problem = own + " is not a private directory of this user";
    } else {
        directories.push_back(own);
    }
    return directories;
}

bool SingleInstance::TryLock(const std::string& directory, bool* heldByOther) {
    *heldByOther = false;
    const std::string path = directory + "/" + m_name + ".lock";
    // Close-on-exec: the browser the program starts must not inherit the lock and keep it after
    // the program ends. No link is followed, and a file this user does not own decides nothing.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        ::close(fd);
        return false;
    }
    UseDirectory(directory);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        *heldByOther = true;
        return false;
    }
    m_lockFd = fd;
    return true;
}

bool SingleInstance::Claim() {
    if (m_lockFd >= 0 || m_withoutLock)
        return true;
    std::string problem;
    const std::vector<std::string> directories =
        m_directory.empty() ? CandidateDirectories(&problem) : std::vector<std::string>{m_directory};
    for (const std::string& directory : directories) {
        bool heldByOther = false;
        if (TryLock(directory, &heldByOther))
            return true;
        if (heldByOther)
            return false;
    }
    std::fprintf(stderr, "%s: no private directory takes the single-instance lock%s%s; running without it\n",
                 program_invocation_short_name, problem.empty() ? "" : ": ", problem.c_str());
    m_lockPath.clear();
    m_socketPath.clear();
    m_withoutLock = true; // asking again gives the same answer, without saying it again
    return true;
}

bool SingleInstance::Listen(std::function<void()> onRaise) {
    m_onRaise = std::move(onRaise);
    if (m_listenFd >= 0)
        return true;
    // Without the socket this copy runs on, but a second start cannot reach it: said once here,
    // and the second start says so too.
    const auto cannotListen = [this](const char* why) {
        std::fprintf(stderr, "%s: cannot make the single-instance socket %s: %s; a second start will not bring "
                     "this window forward\n", program_invocation_short_name, m_socketPath.c_str(), why);
        return false;
    };
    if (m_socketPath.empty())
        return false; // running without the channel, as Claim said
    sockaddr_un address;
    if (!MakeAddress(m_socketPath, &address))
        return cannotListen("the path is too long for a local socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return cannotListen(std::strerror(errno));
    // Only the lock holder gets here, so a socket file that exists is a crashed copy's.
    ::unlink(m_socketPath.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(m_socketPath.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        const int error = errno;
        ::close(fd);
        return cannotListen(std::strerror(error));
    }
    m_listenFd = fd;
    m_listenNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_listenNotifier.get(), &QSocketNotifier::activated, m_listenNotifier.get(),
                     [this] { OnConnection(); });
    return true;
}

bool SingleInstance::IsListening() const {
    return m_listenFd >= 0;
}

void SingleInstance::Close() {
    while (!m_clients.empty())
        DropClient(m_clients.back().get());
    m_retired.clear();
    if (m_listenFd < 0)
        return;
    m_listenNotifier.reset();
    ::close(m_listenFd);
    m_listenFd = -1;
    ::unlink(m_socketPath.c_str());
}

void SingleInstance::OnConnection() {
    m_retired.clear();
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        ucred peer{};
        socklen_t length = sizeof peer;
        const bool sameUser =
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
        if (!sameUser) {
            ::close(fd);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        std::vector<Client*> stale;
        for (const auto& client : m_clients)
            if (now - client->connected >= kClientTimeout)
                stale.push_back(client.get());
        for (Client* client : stale)
            DropClient(client);
        if (m_clients.size() >= kMaxClients)
            DropClient(m_clients.front().get()); // the oldest: clients are kept in arrival order
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->connected = now;
        client->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        Client* raw = client.get();
        QObject::connect(raw->notifier.get(), &QSocketNotifier::activated, raw->notifier.get(),
                         [this, raw] { OnClientReadable(raw); });
        m_clients.push_back(std::move(client));
        OnClientReadable(raw); // the request may have arrived with the connection
    }
}

void SingleInstance::OnClientReadable(Client* client) {
    // One byte at a time, up to the end of the request's line: what follows it is never read.
    for (;;) {
        char byte = 0;
        const ssize_t n = ::recv(client->fd, &byte, 1, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            DropClient(client);
            return;
        }
        client->received.push_back(byte);
        std::string token;
        const Request request = ParseRequest(client->received, &token);
        // Whatever is not a request ends the connection without an answer.
        if (request == Request::Invalid) {
            DropClient(client);
            return;
        }
        if (request == Request::Complete) {
            ::send(client->fd, &kRaiseAnswer, 1, MSG_NOSIGNAL);
            DropClient(client);
            Raise(token);
            return;
        }
    }
}

void SingleInstance::Raise(const std::string& token) {
    if (!m_onRaise)
        return;
    const ActivationTokenScope scope(token);
    m_onRaise();
    // On X11 the token is the second start's startup id: the window it asked for is this one.
    CompleteStartupNotification(token);
}

std::string SingleInstance::ActivationTokenFromEnvironment() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* value = std::getenv(name);
        if (value && IsValidToken(value))
            return value;
    }
    if (IsValidToken(StartupIdOfThisStart()))
        return StartupIdOfThisStart();
    return {};
}

void SingleInstance::DropClient(Client* client) {
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->get() != client)
            continue;
        // The notifier may be the one whose signal is being delivered: it is kept, switched off,
        // until the next connection or Close.
        client->notifier->setEnabled(false);
        m_retired.push_back(std::move(client->notifier));
        ::close(client->fd);
        m_clients.erase(it);
        return;
    }
}

bool SingleInstance::RequestRaise(int waitMs) {
    // The running copy holds the lock; that it cannot be asked is worth a line: otherwise this
    // start ends without a word and without a window.
    const auto unreachable = [this](const char* why) {
        std::fprintf(stderr, "%s: another copy is running (it holds %s), but it cannot be asked to show its window "
                     "at %s: %s\n", program_invocation_short_name, m_lockPath.c_str(), m_socketPath.c_str(), why);
        return false;
    };
    sockaddr_un address;
    if (!MakeAddress(m_socketPath, &address))
        return unreachable("the path is too long for a local socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return unreachable(std::strerror(errno));
    timeval timeout{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const std::string token = ActivationTokenFromEnvironment();
    const std::string request = token.empty() ? std::string(kRaiseRequest) : "raise " + token + "\n";
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        const int error = errno;
        ::close(fd);
        // Nobody listening yet: the running copy may still be starting, or be closing.
        return unreachable(error == ENOENT || error == ECONNREFUSED
                               ? "nobody listens there (it may be starting or closing, or could not make the socket)"
                               : std::strerror(error));
    }
    // The running copy answers once it has taken the request. It may be busy with a scan for a
    // while; the request stays queued on the socket even if this copy ends before the answer.
    pollfd answer{fd, POLLIN, 0};
    if (::poll(&answer, 1, waitMs) > 0) {
        char byte = 0;
        ::recv(fd, &byte, 1, MSG_DONTWAIT);
    }
    ::close(fd);
    return true;
}
