#include "platform/net/posix/PortTurnLock.h"

#include "platform/net/CancelSignal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kPollStep{20};

class LockFileTurn : public PortTurn {
public:
    explicit LockFileTurn(int fd) : m_fd(fd) {}
    ~LockFileTurn() override { ::close(m_fd); } // the lock goes with the descriptor

private:
    int m_fd;
};

// A real directory of this user that nobody else may write to.
bool IsOwnDirectory(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 022) == 0;
}

// Ports are per network namespace: passes in two namespaces need no turns.
std::string NetworkName() {
    struct stat info {};
    return ::stat("/proc/self/ns/net", &info) == 0 ? std::to_string(info.st_ino) : std::string("net");
}

std::string LockPath(std::uint16_t port) {
    const std::string name = "quellmark-scan-" + NetworkName() + "-" + std::to_string(port) + ".lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && IsOwnDirectory(runtime))
        return std::string(runtime) + "/" + name;
    const std::string userRuntime = "/run/user/" + std::to_string(::getuid());
    if (IsOwnDirectory(userRuntime))
        return userRuntime + "/" + name;
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary && *temporary == '/' ? temporary : "/tmp";
    return base + "/quellmark-scan-" + std::to_string(::getuid()) + "-" + NetworkName() + "-" + std::to_string(port) +
           ".lock";
}

} // namespace

std::unique_ptr<PortTurn> WaitForPortTurnLock(std::uint16_t port, std::chrono::milliseconds wait,
                                              const CancelSignal* cancel) {
    const std::string path = LockPath(port);
    // Close-on-exec, so that nothing the program starts keeps the turn; no link is followed, and a
    // file of another user is not taken.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        ::close(fd);
        return nullptr;
    }
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return std::make_unique<LockFileTurn>(fd);
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if ((cancel && cancel->IsRaised()) || std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(kPollStep);
    }
    ::close(fd);
    return nullptr;
}
