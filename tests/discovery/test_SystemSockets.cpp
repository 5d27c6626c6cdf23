// Real sockets of the system's backend, on 127.0.0.1 only: what every backend must do alike.

#include "FakeNetwork.h"
#include "LoopbackSockets.h"
#include "discovery/AdapterTable.h"
#include "discovery/DeviceTable.h"
#include "discovery/DiscoveryProbe.h"
#include "discovery/DiscoveryReply.h"
#include "discovery/ScanPass.h"
#include "platform/net/CancelSignal.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(SystemSockets, ReceiveTellsTheRealLengthAndTheSender) {
    auto receiver = BoundSocket();
    auto sender = BoundSocket();
    ASSERT_TRUE(receiver && sender);
    // The sizes lie just below, at and above 160, plus 65507, the largest UDP payload over IPv4.
    for (std::size_t size : {160u, 161u, 159u, 1000u, 65507u}) {
        std::vector<std::uint8_t> datagram(size, 0xAB);
        ASSERT_EQ(sender->SendTo(datagram, kLoopback, receiver->LocalPort()), 0);
        ASSERT_EQ(WaitReadable(*receiver, 2s, nullptr).status, WaitResult::Status::Readable);
        // The buffer holds only kReplySize bytes, yet the length checked below is the datagram's
        // real size, so a caller can spot an oversized one.
        std::uint8_t buffer[kReplySize] = {};
        std::uint32_t from = 0;
        std::uint16_t fromPort = 0;
        const ReceiveResult result = receiver->ReceiveFrom(buffer, &from, &fromPort);
        EXPECT_EQ(result.length, static_cast<std::ptrdiff_t>(size)); // a longer datagram is never cut to fit
        EXPECT_EQ(from, kLoopback);
        EXPECT_EQ(fromPort, sender->LocalPort());
    }
    // An empty span on a drained socket must return at once with an error rather than wait for
    // data.
    const ReceiveResult nothing = receiver->Receive(std::span<std::uint8_t>());
    EXPECT_EQ(nothing.length, -1); // never blocks
    // EAGAIN and EWOULDBLOCK may be distinct values on some systems, so either one passes.
    EXPECT_TRUE(nothing.error == EAGAIN || nothing.error == EWOULDBLOCK) << nothing.error;
}

TEST(SystemSockets, WaitTimesOutAndCancelWakesItSoon) {
    auto socket = BoundSocket();
    ASSERT_TRUE(socket);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitReadable(*socket, 50ms, nullptr).status, WaitResult::Status::TimedOut);
    // The 45ms lower bound allows 5ms of slack for timer granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);

    CancelSignal cancel;
    EXPECT_FALSE(cancel.IsRaised());
    // The signal is raised from another thread 50ms into a 30s wait, so only the cancel can end
    // the wait within the bound.
    std::thread raiser([&] {
        std::this_thread::sleep_for(50ms);
        cancel.Raise();
    });
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitReadable(*socket, 30s, &cancel).status, WaitResult::Status::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    raiser.join();
    EXPECT_TRUE(cancel.IsRaised());
    cancel.Reset();
    EXPECT_FALSE(cancel.IsRaised());
}

TEST(SystemSockets, ClosedSocketFailsCleanly) {
    auto socket = BoundSocket();
    ASSERT_TRUE(socket);
    // Closing twice reports EBADF instead of acting on the descriptor again.
    EXPECT_EQ(socket->Close(), 0);
    EXPECT_EQ(socket->Close(), EBADF);
    EXPECT_EQ(WaitReadable(*socket, 10ms, nullptr).status, WaitResult::Status::Failed);
    // Sending on a closed socket must return an error code rather than zero.
    EXPECT_NE(socket->SendTo(std::vector<std::uint8_t>(4), kLoopback, 9), 0);
}

// A whole pass over real sockets: the "device" answers on 127.0.0.1 with one oversized
// datagram, two replies of one device and one of another.
TEST(SystemSockets, ScanPassOverLoopback) {
    auto device = BoundSocket();
    ASSERT_TRUE(device);

    std::vector<std::uint8_t> probeSeen;
    std::thread answer([&] {
        if (WaitReadable(*device, 5s, nullptr).status != WaitResult::Status::Readable)
            return;
        // The buffer is one byte larger than a probe, so an oversized probe shows up as a wrong
        // size at the check after the pass.
        std::vector<std::uint8_t> probe(kProbeSize + 1);
        std::uint32_t from = 0;
        std::uint16_t port = 0;
        const ReceiveResult got = device->ReceiveFrom(probe, &from, &port);
        // Keeps the reported length; a failed receive (length -1) is clamped to an empty probe.
        probe.resize(static_cast<std::size_t>(std::max<std::ptrdiff_t>(got.length, 0)));
        probeSeen = probe;
        auto first = DiscoveryReply::Encode(Ipv4FromBytes(192, 168, 0, 254),
                                            {2, 0x11, 0x22, 0x33, 0x44, 0x55}, "Model A", "Hall");
        // One extra byte makes this datagram longer than a reply, and the pass must drop it.
        std::vector<std::uint8_t> oversized(first.begin(), first.end());
        oversized.push_back(0);
        device->SendTo(oversized, from, port);
        device->SendTo(first, from, port);
        // The same hardware address arrives again with the model "Changed"; the checks below show
        // the first reply's model is kept.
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
    SystemSocketFactory sockets;
    ScanContext context(adapters, devices, source, sockets);
    context.ReplyWait = 500ms;
    context.DestinationPort = device->LocalPort();
    // Port 0 lets the kernel choose the pass's own port.
    context.LocalPort = 0;
    EXPECT_EQ(ScanPass(context).Run(), ScanOutcome::Completed);
    answer.join();

    ASSERT_EQ(probeSeen.size(), kProbeSize);
    const auto probe = DiscoveryProbe::Parse(probeSeen);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->Pairs, (std::vector<ProbePair>{{kLoopback, 0xFFFFFFFFu}}));
    // Two devices: the oversized datagram counts for nothing, and the repeated hardware address is
    // merged.
    ASSERT_EQ(devices.DisplayCount, 2);
    EXPECT_EQ(devices.DisplayEntries[0].Texts[kDisplayModel], u"Model A");
    EXPECT_EQ(devices.DisplayEntries[0].Texts[kDisplayIpText], u"192.168.0.254");
    EXPECT_EQ(devices.DisplayEntries[1].Texts[kDisplayDescription], u"Attic");
}

} // namespace
