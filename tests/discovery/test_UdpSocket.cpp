// Real sockets, on 127.0.0.1 only, with ports the kernel picks.

#include "FakeNetwork.h"
#include "discovery/AdapterTable.h"
#include "discovery/DeviceTable.h"
#include "discovery/DiscoveryProbe.h"
#include "discovery/DiscoveryReply.h"
#include "discovery/ScanPass.h"
#include "platform/net/CancelSignal.h"
#include "platform/net/Ipv4Text.h"
#include "platform/net/UdpSocket.h"
#include "platform/net/UdpSocketFactory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

const std::uint32_t kLoopback = Ipv4FromBytes(127, 0, 0, 1);

// A wait on one socket: the state of that socket, or why the wait ended without one.
WaitResult WaitReadable(UdpSocket& socket, std::chrono::milliseconds timeout, const CancelSignal* cancel) {
    // WaitAny returns an overall status; only when it is Readable is the socket's own state
    // returned, otherwise the TimedOut, Cancelled or Failed result itself.
    UdpSocket* sockets[] = {&socket};
    WaitResult state;
    const WaitResult result = UdpSocket::WaitAny(sockets, std::span(&state, 1), timeout, cancel);
    return result.status == WaitResult::Status::Readable ? state : result;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT needs a void function; a failed open
// returns null, which callers check with ASSERT_TRUE.
std::unique_ptr<UdpSocket> BoundSocket() {
    int error = 0;
    auto socket = UdpSocket::Open(error);
    EXPECT_TRUE(socket) << error;
    if (socket) {
        EXPECT_EQ(socket->Bind(kLoopback, 0), 0);
    }
    return socket;
}

TEST(UdpSocket, IsCloseOnExecAndMayBroadcast) {
    auto socket = BoundSocket();
    ASSERT_TRUE(socket);
    // The descriptor must carry FD_CLOEXEC so that child processes do not inherit it.
    EXPECT_TRUE(fcntl(socket->Descriptor(), F_GETFD) & FD_CLOEXEC);
    int broadcast = 0;
    socklen_t length = sizeof broadcast;
    ASSERT_EQ(getsockopt(socket->Descriptor(), SOL_SOCKET, SO_BROADCAST, &broadcast, &length), 0);
    EXPECT_EQ(broadcast, 1);
    // Binding to port 0 must leave a real, kernel-chosen port that LocalPort reports.
    EXPECT_NE(socket->LocalPort(), 0);
}

TEST(UdpSocket, ReceiveTellsTheRealLengthAndTheSender) {
    auto receiver = BoundSocket();
    auto sender = BoundSocket();
    ASSERT_TRUE(receiver && sender);
    // Sizes just below, at and above 160, plus one well past it.
    for (std::size_t size : {160u, 161u, 159u, 1000u}) {
        std::vector<std::uint8_t> datagram(size, 0xAB);
        ASSERT_EQ(sender->SendTo(datagram, kLoopback, receiver->LocalPort()), 0);
        ASSERT_EQ(WaitReadable(*receiver, 2s, nullptr).status, WaitResult::Status::Readable);
        // The buffer holds only kReplySize bytes, but the reported length must still be the
        // datagram's full size.
        std::uint8_t buffer[kReplySize] = {};
        std::uint32_t from = 0;
        std::uint16_t fromPort = 0;
        const ReceiveResult result = receiver->ReceiveFrom(buffer, &from, &fromPort);
        EXPECT_EQ(result.length, static_cast<std::ptrdiff_t>(size)); // a longer datagram is never cut to fit
        EXPECT_EQ(from, kLoopback);
        EXPECT_EQ(fromPort, sender->LocalPort());
    }
    // An empty span on a drained socket must fail at once instead of blocking.
    const ReceiveResult nothing = receiver->Receive(std::span<std::uint8_t>());
    EXPECT_EQ(nothing.length, -1); // never blocks
    // On this backend the error must be exactly EAGAIN.
    EXPECT_EQ(nothing.error, EAGAIN);
}

TEST(UdpSocket, WaitTimesOutAndCancelWakesItAtOnce) {
    auto socket = BoundSocket();
    ASSERT_TRUE(socket);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitReadable(*socket, 50ms, nullptr).status, WaitResult::Status::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);

    // With its wake descriptor, and without one (as when no eventfd could be made), where the
    // wait looks at the flag in slices.
    for (const bool descriptor : {true, false}) {
        // The flag decides whether the signal gets a wake descriptor; both ways the wait must end
        // soon after Raise.
        CancelSignal cancel(descriptor);
        // PollDescriptor is negative when no descriptor was made.
        EXPECT_EQ(cancel.PollDescriptor() >= 0, descriptor);
        EXPECT_FALSE(cancel.IsRaised());
        std::thread raiser([&] {
            std::this_thread::sleep_for(50ms);
            cancel.Raise();
        });
        start = std::chrono::steady_clock::now();
        // Streaming the flag labels a failure with the case it belongs to.
        EXPECT_EQ(WaitReadable(*socket, 30s, &cancel).status, WaitResult::Status::Cancelled) << descriptor;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        raiser.join();
        EXPECT_TRUE(cancel.IsRaised());
        // Reset clears the raised state, so the same signal can serve a later wait.
        cancel.Reset();
        EXPECT_FALSE(cancel.IsRaised());
    }
}

TEST(UdpSocket, ClosedSocketFailsCleanly) {
    auto socket = BoundSocket();
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->Close(), 0);
    // A second Close reports EBADF instead of closing the descriptor again.
    EXPECT_EQ(socket->Close(), EBADF);
    // A wait on a closed socket reports Failed rather than timing out.
    EXPECT_EQ(WaitReadable(*socket, 10ms, nullptr).status, WaitResult::Status::Failed);
    // Port 9 is arbitrary; the send must fail before any traffic because the socket is closed.
    EXPECT_NE(socket->SendTo(std::vector<std::uint8_t>(4), kLoopback, 9), 0);
}

TEST(UdpSocket, BindToAnAddressNotHereIsAddressNotAvailable) {
    int error = 0;
    auto socket = UdpSocket::Open(error);
    ASSERT_TRUE(socket);
    // 192.0.2.1 (a documentation address) is not on this machine; bind fails before any traffic.
    EXPECT_EQ(socket->Bind(Ipv4FromBytes(192, 0, 2, 1), 0), EADDRNOTAVAIL);
}

// A whole pass over real sockets: the "device" answers on 127.0.0.1 with one oversized
// datagram, two replies of one device and one of another.
TEST(UdpSocket, ScanPassOverLoopback) {
    // The fake device listens on loopback at a kernel-chosen port, which becomes the pass's
    // destination port.
    auto device = BoundSocket();
    ASSERT_TRUE(device);

    std::vector<std::uint8_t> probeSeen;
    std::thread answer([&] {
        if (WaitReadable(*device, 5s, nullptr).status != WaitResult::Status::Readable)
            return;
        // One byte more than a probe, so an oversized probe would be caught by the size check
        // after the pass.
        std::vector<std::uint8_t> probe(kProbeSize + 1);
        std::uint32_t from = 0;
        std::uint16_t port = 0;
        const ReceiveResult got = device->ReceiveFrom(probe, &from, &port);
        // The reported length sets the probe's size; a failed receive (-1) is clamped to zero.
        probe.resize(static_cast<std::size_t>(std::max<std::ptrdiff_t>(got.length, 0)));
        probeSeen = probe;
        auto first = DiscoveryReply::Encode(Ipv4FromBytes(192, 168, 0, 254),
                                            {2, 0x11, 0x22, 0x33, 0x44, 0x55}, "Model A", "Hall");
        std::vector<std::uint8_t> oversized(first.begin(), first.end());
        // The added byte makes this datagram one longer than a reply, so the pass must discard it.
        oversized.push_back(0);
        device->SendTo(oversized, from, port);
        device->SendTo(first, from, port);
        // A repeat of the first device's hardware address with another model; the checks show the
        // first reply wins.
        device->SendTo(DiscoveryReply::Encode(Ipv4FromBytes(192, 168, 0, 254),
                                              {2, 0x11, 0x22, 0x33, 0x44, 0x55}, "Changed", "Hall"),
                       from, port);
        device->SendTo(
            DiscoveryReply::Encode(Ipv4FromBytes(192, 168, 0, 9), {2, 0, 0, 0, 0, 9}, "Model B", "Attic"),
            from, port);
    });

    FakeAdapterSource source;
    // A host mask makes the probe's destination 127.0.0.1 itself.
    source.Adapters = {MakeNetAdapter("lo", {{"127.0.0.1", "255.255.255.255"}})};
    AdapterTable adapters;
    DeviceTable devices;
    UdpSocketFactory sockets;
    ScanContext context(adapters, devices, source, sockets);
    context.ReplyWait = 500ms;
    context.DestinationPort = device->LocalPort();
    // Port 0 lets the kernel pick the pass's local port, so no fixed port can clash.
    context.LocalPort = 0;
    // Run waits up to the 500ms reply window before finishing; the answering thread has sent
    // everything by then.
    EXPECT_EQ(ScanPass(context).Run(), ScanOutcome::Completed);
    answer.join();

    ASSERT_EQ(probeSeen.size(), kProbeSize);
    const auto probe = DiscoveryProbe::Parse(probeSeen);
    ASSERT_TRUE(probe);
    // One pair of address and mask, from the single loopback adapter with its host mask.
    EXPECT_EQ(probe->Pairs, (std::vector<ProbePair>{{kLoopback, 0xFFFFFFFFu}}));
    // Two devices remain: the oversized datagram is dropped and the duplicate hardware address is
    // merged.
    ASSERT_EQ(devices.DisplayCount, 2);
    EXPECT_EQ(devices.DisplayEntries[0].Texts[kDisplayModel], u"Model A");
    EXPECT_EQ(devices.DisplayEntries[0].Texts[kDisplayIpText], u"192.168.0.254");
    EXPECT_EQ(devices.DisplayEntries[1].Texts[kDisplayDescription], u"Attic");
}

} // namespace
