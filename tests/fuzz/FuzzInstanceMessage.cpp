// The single-instance channel over any message a local process may send: no fault, and the window
// is raised exactly when the message's first line is a raise request, with or without a token.
#include "platform/shell/SingleInstance.h"

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Channel {
    Channel() {
        static int argc = 1;
        static char name[] = "fuzz-instance-message";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        std::string pattern = (fs::temp_directory_path() / "qm-fuzz-instance-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        directory = pattern;
        instance = new SingleInstance(u"QUELLMARK-FUZZ", directory);
        if (!instance->Claim() || !instance->Listen([this] { ++raised; }))
            std::abort();
    }
    ~Channel() {
        delete instance;
        fs::remove_all(directory);
    }
    QCoreApplication* app;
    std::string directory;
    SingleInstance* instance;
    int raised = 0;
};

Channel& TheChannel() {
    static Channel channel;
    return channel;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Channel& channel = TheChannel();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& path = channel.instance->SocketPath();
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        std::abort();
    ::send(fd, data, std::min<std::size_t>(size, 4096), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    const int before = channel.raised;
    // Served until the channel lets go of the connection (an answer, or the end of it).
    for (int turn = 0; turn < 1000; ++turn) {
        QCoreApplication::processEvents();
        pollfd done{fd, POLLIN, 0};
        if (::poll(&done, 1, 0) > 0)
            break;
    }
    ::close(fd);
    QCoreApplication::processEvents();
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = message.find('\n');
    const std::string_view line = message.substr(0, lineEnd);
    const bool expected = lineEnd != std::string_view::npos &&
                          (line == "raise" || (line.starts_with("raise ") &&
                                               SingleInstance::IsValidToken(line.substr(6))));
    if ((channel.raised - before == 1) != expected || channel.raised - before > 1)
        std::abort();
    return 0;
}
