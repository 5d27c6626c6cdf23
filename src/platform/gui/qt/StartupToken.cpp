#include "platform/gui/qt/StartupToken.h"

#include <QGuiApplication>
#include <cstdlib>

namespace {

constexpr const char* kActivationToken = "XDG_ACTIVATION_TOKEN";
constexpr const char* kStartupId = "DESKTOP_STARTUP_ID";

bool g_adopted = false;
std::string g_startupId;

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

void AdoptStartupIdAsActivationToken() {
    g_adopted = false;
    g_startupId.clear();
    for (const char* name : {kActivationToken, kStartupId}) {
        if (IsSet(name)) {
            g_startupId = std::getenv(name);
            break;
        }
    }
    if (!IsSet("WAYLAND_DISPLAY") || IsSet(kActivationToken) || !IsSet(kStartupId)) {
        return;
    }
    ::setenv(kActivationToken, std::getenv(kStartupId), 1);
    g_adopted = true;
}

const std::string& StartupIdOfThisStart() {
    return g_startupId;
}

void DropUnusedStartupToken(bool wayland) {
    if (wayland) {
        ::unsetenv(kStartupId);
    } else if (g_adopted) {
        // X11 (Xwayland) after all: the toolkit completes the start from DESKTOP_STARTUP_ID.
        ::unsetenv(kActivationToken);
    }
    g_adopted = false;
}

void KeepActivationRequestsExplicit() {
    // The toolkit's Wayland platform follows the focus object with a handler that has the
    // application itself as its receiver; nothing else of the toolkit listens there with it.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::disconnect(app, &QGuiApplication::focusObjectChanged, app, nullptr);
    }
}
