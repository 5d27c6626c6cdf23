/*
 * Tells whether a display server can be reached by reading variables through a supplied reader and
 * connecting to the server's local socket. With no QT_QPA_PLATFORM set, Wayland is tried only when
 * the environment names it, then X11. Otherwise each semicolon-separated platform is tried in
 * order and the first that answers wins. Servers that cannot be checked locally, such as remote
 * X11 displays, count as answering.
 */
#include "platform/gui/DesktopDisplay.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Connects to a local stream socket and hangs up; abstract names start with '\0'.
bool SocketAnswers(std::string_view path) {
    // The length given to connect counts only the name's bytes, so an abstract name starting with
    // '\0' matches exactly and needs no terminator; a name that would fill sun_path is refused.
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return answered;
}

// An unset variable gives an empty view, so callers treat unset and empty alike.
std::string_view Variable(const EnvironmentReader& environment, const char* name) {
    const char* value = environment(name);
    return value ? std::string_view(value) : std::string_view();
}

// asked is true when QT_QPA_PLATFORM names Wayland; only then does a missing WAYLAND_DISPLAY fall
// back to wayland-0.
bool WaylandAnswers(const EnvironmentReader& environment, bool asked) {
    if (!Variable(environment, "WAYLAND_SOCKET").empty())
        return true; // a connection handed over by whoever started us
    std::string_view name = Variable(environment, "WAYLAND_DISPLAY");
    if (name.empty()) {
        if (!asked)
            return false;
        name = "wayland-0"; // the client library's default when Wayland is asked for by name
    }
    // An absolute name is used as is; otherwise it sits under the runtime directory, e.g.
    // "/run/user/1000" and "wayland-0" give "/run/user/1000/wayland-0".
    if (name.front() == '/')
        return SocketAnswers(name);
    const std::string_view runtime = Variable(environment, "XDG_RUNTIME_DIR");
    if (runtime.empty())
        return false;
    return SocketAnswers(std::string(runtime) + "/" + std::string(name));
}

bool X11Answers(const EnvironmentReader& environment) {
    const std::string_view display = Variable(environment, "DISPLAY");
    // For ":1.0" the host is empty and the number "1", giving /tmp/.X11-unix/X1, tried as an
    // abstract name first and then as a file.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view host = display.substr(0, colon);
    if (!host.empty() && host != "unix")
        return true; // over the network or a launcher's path: only the toolkit can tell
    std::string_view number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const std::string path = "/tmp/.X11-unix/X" + std::string(number);
    return SocketAnswers(std::string(1, '\0') + path) || SocketAnswers(path);
}

} // namespace

bool DesktopDisplayAnswers(const EnvironmentReader& environment) {
    std::string_view platforms = Variable(environment, "QT_QPA_PLATFORM");
    if (platforms.empty())
        return WaylandAnswers(environment, false) || X11Answers(environment);
    while (!platforms.empty()) {
        const std::size_t end = platforms.find(';');
        std::string_view platform = platforms.substr(0, end);
        platforms = end == std::string_view::npos ? std::string_view() : platforms.substr(end + 1);
        // "wayland-egl:opt" becomes "wayland-egl", which the prefix test treats as Wayland; empty
        // entries from ";;" are skipped.
        platform = platform.substr(0, platform.find(':')); // options follow a colon
        if (platform == "xcb") {
            if (X11Answers(environment))
                return true;
        } else if (platform.substr(0, 7) == "wayland") {
            if (WaylandAnswers(environment, true))
                return true;
        } else if (!platform.empty()) {
            return true; // offscreen, a frame buffer and the like: no display server to ask
        }
    }
    return false;
}

bool DesktopDisplayAnswers() {
    return DesktopDisplayAnswers([](const char* name) { return std::getenv(name); });
}
