// Whether a desktop display answers, asked before the toolkit starts: over sockets of the test's
// own (an abstract X socket name of a display number nobody uses, a Wayland socket in a private
// directory), with the environment given to the check rather than changed.
#include "platform/gui/DesktopDisplay.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening stream socket at path (abstract when it starts with '\0'), closed with the object.
class Listener {
public:
    explicit Listener(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
        m_listening = m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                      listen(m_fd, 4) == 0;
    }
    ~Listener() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool IsListening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};

struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    bool answers;
};

} // namespace

TEST(DesktopDisplayTest, AnswersOnlyWhereTheToolkitWouldFindADisplay) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const std::string runtimeDir = runtime.path().toStdString();
    // A display number far above what a desktop uses, one per process.
    const std::string number = std::to_string(60000 + getpid() % 5000);
    Listener x11(std::string(1, '\0') + "/tmp/.X11-unix/X" + number);
    Listener wayland(runtimeDir + "/wayland-test");
    ASSERT_TRUE(x11.IsListening());
    ASSERT_TRUE(wayland.IsListening());
    const std::string silentNumber = std::to_string(60000 + getpid() % 5000 + 5000);

    const Case cases[] = {
        {"nothing set", {}, false},
        {"an X server", {{"DISPLAY", ":" + number}}, true},
        {"an X server, screen given", {{"DISPLAY", ":" + number + ".0"}}, true},
        {"an X server, unix form", {{"DISPLAY", "unix:" + number}}, true},
        {"no X server on that number", {{"DISPLAY", ":" + silentNumber}}, false},
        {"a display that is no number", {{"DISPLAY", ":x"}}, false},
        {"a display without a colon", {{"DISPLAY", "nonsense"}}, false},
        {"an X display on another host", {{"DISPLAY", "remote.invalid:10.0"}}, true},
        {"a compositor", {{"WAYLAND_DISPLAY", "wayland-test"}, {"XDG_RUNTIME_DIR", runtimeDir}}, true},
        {"a compositor by path", {{"WAYLAND_DISPLAY", runtimeDir + "/wayland-test"}}, true},
        {"a compositor without a runtime directory", {{"WAYLAND_DISPLAY", "wayland-test"}}, false},
        {"no compositor there",
         {{"WAYLAND_DISPLAY", "wayland-none"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         false},
        {"a handed-over connection", {{"WAYLAND_SOCKET", "5"}}, true},
        {"X asked for, only a compositor",
         {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-test"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         false},
        {"Wayland asked for, only an X server",
         {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":" + number}},
         false},
        {"Wayland then X asked for", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":" + number}}, true},
        {"X asked for with options", {{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", ":" + number}}, true},
        {"no display needed", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
    };
    for (const Case& c : cases) {
        const auto environment = [&c](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(DesktopDisplayAnswers(environment), c.answers) << c.name;
    }
}
