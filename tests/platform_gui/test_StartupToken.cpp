// The launcher's startup notice: DESKTOP_STARTUP_ID, handed on Wayland by some desktops, serves as
// the activation token there, and whichever variable the chosen platform does not read is gone
// once the toolkit runs.
#include "platform/gui/qt/StartupToken.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

std::optional<std::string> Get(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Put(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

TEST(StartupToken, TheStartupIdBecomesTheActivationTokenOnWaylandOnly) {
    const char* names[] = {"WAYLAND_DISPLAY", "XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"};
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        saved[i] = Get(names[i]);

    struct Case {
        std::optional<std::string> display, token, startupId;
        bool waylandChosen;
        std::optional<std::string> tokenAfter, startupIdAfter;
        std::string idOfThisStart;
    };
    const Case cases[] = {
        // GNOME on Wayland: the startup id is the token; the id itself is not passed on.
        {"wayland-0", std::nullopt, "gnome-shell/Quellmark/2071-1-host_TIME42", true,
         "gnome-shell/Quellmark/2071-1-host_TIME42", std::nullopt,
         "gnome-shell/Quellmark/2071-1-host_TIME42"},
        // A launcher that gives the token keeps it.
        {"wayland-0", "kwin-7", "old-id", true, "kwin-7", std::nullopt, "kwin-7"},
        {"wayland-0", "", "id-1", true, "id-1", std::nullopt, "id-1"},
        // Xwayland chosen after all: the id stays for the X11 platform, no token is left behind.
        {"wayland-0", std::nullopt, "id-2", false, std::nullopt, "id-2", "id-2"},
        // X11 session: nothing changes.
        {std::nullopt, std::nullopt, "x11-id", false, std::nullopt, "x11-id", "x11-id"},
        {"wayland-0", std::nullopt, std::nullopt, true, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        Put("WAYLAND_DISPLAY", c.display);
        Put("XDG_ACTIVATION_TOKEN", c.token);
        Put("DESKTOP_STARTUP_ID", c.startupId);
        AdoptStartupIdAsActivationToken();
        DropUnusedStartupToken(c.waylandChosen);
        EXPECT_EQ(Get("XDG_ACTIVATION_TOKEN"), c.tokenAfter) << c.startupId.value_or("-");
        EXPECT_EQ(Get("DESKTOP_STARTUP_ID"), c.startupIdAfter) << c.startupId.value_or("-");
        // Kept for a second start's request, whatever the toolkit takes away.
        EXPECT_EQ(StartupIdOfThisStart(), c.idOfThisStart) << c.startupId.value_or("-");
    }
    for (int i = 0; i < 3; ++i)
        Put(names[i], saved[i]);
}

} // namespace
