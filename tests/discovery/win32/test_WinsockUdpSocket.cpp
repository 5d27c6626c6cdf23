// What the Winsock sockets add to the tests every backend passes (test_SystemSockets.cpp).

#include "LoopbackSockets.h"
#include "platform/net/SocketError.h"
#include "platform/net/win32/WinsockError.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <winsock2.h>

namespace {

// The native handle of a bound socket is queried directly, so this checks what the socket was
// created with: broadcast permitted and the handle not inheritable by child processes. A nonzero
// local port shows the bind took a port.
TEST(WinsockUdpSocket, MayBroadcastAndIsNotInherited) {
    auto socket = BoundSocket();
    ASSERT_TRUE(socket);
    EXPECT_NE(socket->LocalPort(), 0);
    const SOCKET probe = static_cast<SOCKET>(socket->Native());
    BOOL broadcast = FALSE;
    int length = sizeof broadcast;
    ASSERT_EQ(getsockopt(probe, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&broadcast), &length), 0);
    EXPECT_TRUE(broadcast);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(probe), &flags));
    EXPECT_FALSE(flags & HANDLE_FLAG_INHERIT);
}

// Each Winsock code must map to its errno counterpart. The text for that errno must be nonempty,
// must not be a generic unknown-error message, and must not end in a newline.
TEST(WinsockUdpSocket, WinsockErrorsBecomeErrnoValuesWithTheSystemsText) {
    struct Case {
        int wsa;
        int posix;
    };
    for (const Case c : {Case{WSAEWOULDBLOCK, EWOULDBLOCK}, Case{WSAEADDRNOTAVAIL, EADDRNOTAVAIL},
                         Case{WSAEADDRINUSE, EADDRINUSE}, Case{WSAEACCES, EACCES},
                         Case{WSAENETUNREACH, ENETUNREACH}, Case{WSAEMSGSIZE, EMSGSIZE}}) {
        // Streaming the Winsock code names the failing case in the message.
        EXPECT_EQ(ErrnoFromWinsock(c.wsa), c.posix) << c.wsa;
        const std::string text = SocketErrorText(c.posix);
        EXPECT_FALSE(text.empty()) << c.wsa;
        EXPECT_EQ(text.find("Unknown"), std::string::npos) << text;
        EXPECT_NE(text.back(), '\n');
    }
    // A code without an errno counterpart stays as it is and still has a text.
    EXPECT_EQ(ErrnoFromWinsock(WSASYSNOTREADY), WSASYSNOTREADY);
    EXPECT_FALSE(SocketErrorText(WSASYSNOTREADY).empty());
}

// Bind returns the mapped errno value, so a clash on a port another socket holds shows as
// EADDRINUSE rather than the Winsock code.
TEST(WinsockUdpSocket, PortTakenByAnotherSocketIsAddressInUse) {
    auto first = BoundSocket();
    ASSERT_TRUE(first);
    int error = 0;
    auto second = SystemUdpSocket::Open(error);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Bind(kLoopback, first->LocalPort()), EADDRINUSE);
}

} // namespace
