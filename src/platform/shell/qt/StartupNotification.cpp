/*
 * Builds the X11 startup-notification "remove" message for a launch id and sends it over the Qt
 * application's X11 connection. StartupRemoveMessage makes the quoted text.
 * CompleteStartupNotification interns the two message atoms, cuts the text into 20-byte client
 * messages and sends them to the first screen's root window, with the first one marked as the
 * beginning.
 */
#include "platform/shell/qt/StartupNotification.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// Interns the atom and blocks for the reply. Returns XCB_ATOM_NONE when no reply arrives; the
// caller owns the reply, so it is freed here.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!reply) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

// Example: id a"b gives remove: ID="a\"b". Escaping quotes and backslashes lets the receiver find
// the closing quote.
std::string StartupRemoveMessage(std::string_view id) {
    std::string message = "remove: ID=\"";
    for (char c : id) {
        if (c == '"' || c == '\\') {
            message += '\\';
        }
        message += c;
    }
    message += '"';
    return message;
}

void CompleteStartupNotification(std::string_view id) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Nothing is sent when there is no id or no X11 connection, for example under another platform
    // or before a QGuiApplication exists.
    if (id.empty() || !connection) {
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
    if (!screen || begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) {
        return;
    }
    // The text with its terminating zero, 20 bytes a message: the first says where it begins.
    const std::string message = StartupRemoveMessage(id);
    const std::size_t length = message.size() + 1;
    // Example: 45 characters plus the zero make 46 bytes, sent as three messages of 20, 20 and 6
    // bytes. The unused tail of the last message stays zero from event{}.
    for (std::size_t sent = 0; sent < length; sent += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = screen->root;
        event.type = sent == 0 ? begin : more;
        std::memcpy(event.data.data8, message.c_str() + sent, std::min<std::size_t>(20, length - sent));
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    // Flushes now, so the messages do not wait for a later request.
    xcb_flush(connection);
}
