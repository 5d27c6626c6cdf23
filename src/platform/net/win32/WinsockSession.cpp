/*
 * Starts Winsock once per process: a function-local static runs WSAStartup on first use and, only
 * if that succeeded, WSACleanup at exit.
 */
#include "platform/net/win32/WinsockSession.h"

#include "platform/net/win32/WinsockError.h"

#include <winsock2.h>

namespace {

struct Session {
    Session() : error(WSAStartup(MAKEWORD(2, 2), &data)) {}
    ~Session() {
        if (error == 0)
            WSACleanup();
    }
    WSADATA data{};
    int error = 0;
};

} // namespace

int WinsockSession::Start() {
    static const Session session;
    return session.error == 0 ? 0 : ErrnoFromWinsock(session.error);
}
