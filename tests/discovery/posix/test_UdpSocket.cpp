// What the POSIX sockets add to the tests every backend passes (test_SystemSockets.cpp).

#include "LoopbackSockets.h"
#include "platform/net/CancelSignal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(UdpSocket, IsCloseOnExecAndMayBroadcast) {
    auto socket = BoundSocket();
    ASSERT_TRUE(socket);
    EXPECT_TRUE(fcntl(socket->Descriptor(), F_GETFD) & FD_CLOEXEC);
    int broadcast = 0;
    socklen_t length = sizeof broadcast;
    ASSERT_EQ(getsockopt(socket->Descriptor(), SOL_SOCKET, SO_BROADCAST, &broadcast, &length), 0);
    EXPECT_EQ(broadcast, 1);
    EXPECT_NE(socket->LocalPort(), 0);
}

// With its wake descriptor, and without one (as when no eventfd could be made), where the wait
// looks at the flag in slices.
TEST(UdpSocket, CancelWakesTheWaitWithAndWithoutItsDescriptor) {
    auto socket = BoundSocket();
    ASSERT_TRUE(socket);
    for (const bool descriptor : {true, false}) {
        CancelSignal cancel(descriptor);
        EXPECT_EQ(cancel.PollDescriptor() >= 0, descriptor);
        std::thread raiser([&] {
            std::this_thread::sleep_for(50ms);
            cancel.Raise();
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitReadable(*socket, 30s, &cancel).status, WaitResult::Status::Cancelled) << descriptor;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        raiser.join();
    }
}

TEST(UdpSocket, BindToAnAddressNotHereIsAddressNotAvailable) {
    int error = 0;
    auto socket = UdpSocket::Open(error);
    ASSERT_TRUE(socket);
    // 192.0.2.1 (a documentation address) is not on this machine; bind fails before any traffic.
    EXPECT_EQ(socket->Bind(Ipv4FromBytes(192, 0, 2, 1), 0), EADDRNOTAVAIL);
}

} // namespace
