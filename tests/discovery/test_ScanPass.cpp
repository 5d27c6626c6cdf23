/*
 * Runs ScanPass against a fake network and checks what it sends, how long it waits and what ends
 * up in the device table. Each test fills FakeAdapterSource with adapters and queues SocketEvent
 * scripts in ScriptedSocketFactory, which hands them to sockets in the order the pass opens them.
 * RunPass wires both tables, the source, the factory, a RecordingObserver and a diagnostic sink
 * into a ScanContext and runs one pass. Timing is checked through the factory's Elapsed and each
 * record's closedAt against exact millisecond values. The fixture's tables persist across RunPass
 * calls, so a test can check how a second pass treats the first pass's result.
 */
#include "FakeNetwork.h"
#include "discovery/AdapterTable.h"
#include "discovery/DeviceTable.h"
#include "discovery/DiscoveryProbe.h"
#include "discovery/DiscoveryReply.h"
#include "discovery/ScanObserver.h"
#include "discovery/ScanPass.h"
#include "platform/net/AnsiText.h"
#include "platform/net/Ipv4Text.h"

#include <algorithm>
#include <bit>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> Reply(int device, std::string model = "Model A",
                                std::string description = "Office") {
    const auto bytes = DiscoveryReply::Encode(
        Ipv4FromBytes(192, 168, 1, static_cast<std::uint8_t>(100 + device)),
        {0x02, 0x00, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(device)}, model, description);
    // Copied into a vector because scripted datagrams take one, and several tests damage a reply
    // with resize, pop_back or byte edits before scripting it.
    return {bytes.begin(), bytes.end()};
}

// The MAC text a pass should display for Reply(device): the same six bytes as dash-separated
// upper-case hex. For example, device 10 gives 02-00-00-00-00-0A.
std::u16string MacOf(int device) {
    // The formatted text is 17 characters plus the terminator, so 20 is enough for any device
    // number up to 255.
    char text[20];
    std::snprintf(text, sizeof text, "02-00-00-00-00-%02X", device);
    return AnsiToUtf16(text);
}

// Keeps every observer callback as plain values, in call order, so tests can compare whole report
// sequences with one EXPECT_EQ.
struct RecordingObserver : ScanObserver {
    void OnInventoryTooLarge(std::size_t adapters) override { tooLarge = adapters; }
    void OnSocketError(const SocketErrorReport& report) override {
        // Flattened to "operation:errno" so a test can match the failing call and its error code
        // in one string.
        errors.push_back(std::string(report.Operation) + ":" + std::to_string(report.Error));
        errorTexts.emplace_back(report.ErrorText);
        errorInterfaces.emplace_back(report.Interface);
    }
    void OnAdapterSkipped(std::size_t index, std::u16string_view, std::u16string_view,
                          SkipReason reason) override {
        skipped.emplace_back(index, reason);
    }
    void OnDatagramIgnored(std::ptrdiff_t length, IgnoreReason reason) override {
        ignored.emplace_back(length, reason);
    }
    void OnDuplicateDropped(std::u16string_view mac) override { duplicates.emplace_back(mac); }
    // Counts only; the MAC of each device that did not fit is not kept.
    void OnTableFull(std::u16string_view) override { ++tableFull; }

    // Stays 0 unless the pass reports an oversized inventory.
    std::size_t tooLarge = 0;
    std::vector<std::string> errors;
    std::vector<std::string> errorTexts;
    std::vector<std::u16string> errorInterfaces;
    std::vector<std::pair<std::size_t, SkipReason>> skipped;
    std::vector<std::pair<std::ptrdiff_t, IgnoreReason>> ignored;
    std::vector<std::u16string> duplicates;
    int tableFull = 0;
};

class ScanPassTest : public testing::Test {
protected:
    // Builds a fresh ScanContext and ScanPass on every call over the same tables, source and
    // factory, so whatever a pass leaves in m_adapters and m_devices is what the next call starts
    // from.
    ScanOutcome RunPass() {
        ScanContext context(m_adapters, m_devices, m_source, m_sockets);
        context.Observer = &m_observer;
        // Collects each diagnostic line. Tests count them to see one line per probe sent.
        context.Diagnostic = [this](std::string_view line) { m_diagnostics.emplace_back(line); };
        return ScanPass(context).Run();
    }
    void OneAdapter() { m_source.Adapters = {MakeNetAdapter("eth0", {{"192.168.1.10", "255.255.255.0"}})}; }
    // Queues events for the next socket the pass opens. Scripts are used in open order, so tests
    // with several adapters push them in adapter order.
    void Script(std::vector<SocketEvent> events) {
        m_sockets.Scripts.push_back({.events = std::move(events)});
    }
    std::u16string DisplayText(std::size_t entry, DisplayTextIndex index) const {
        return m_devices.DisplayEntries[entry].Texts[index];
    }

    AdapterTable m_adapters;
    DeviceTable m_devices;
    FakeAdapterSource m_source;
    ScriptedSocketFactory m_sockets;
    RecordingObserver m_observer;
    std::vector<std::string> m_diagnostics;
};

// Each adapter gets its own socket bound to its address, sends one probe to its subnet broadcast
// and is closed. Devices are listed in adapter order.
TEST_F(ScanPassTest, ProbesEachAdapterAndPublishesItsDevices) {
    m_source.Adapters = {MakeNetAdapter("eth0", {{"192.168.1.10", "255.255.255.0"}}),
                         MakeNetAdapter("eth1", {{"10.0.0.5", "255.0.0.0"}})};
    // eth0's socket takes this script and eth1's the next, so device 1 is heard on eth0 and device
    // 2 on eth1.
    Script({SocketEvent::Datagram(Reply(1, "Model A", "Office"))});
    Script({SocketEvent::Datagram(Reply(2, "Model B", "Cellar"))});

    EXPECT_EQ(RunPass(), ScanOutcome::Completed);

    ASSERT_EQ(m_sockets.Records.size(), 2u);
    const SocketRecord& first = *m_sockets.Records[0];
    EXPECT_EQ(first.boundAddress, Ipv4FromBytes(192, 168, 1, 10));
    EXPECT_EQ(first.boundPort, 28011);
    EXPECT_EQ(first.sentTo, Ipv4FromBytes(192, 168, 1, 255));
    EXPECT_EQ(first.sentPort, 28010);
    ASSERT_EQ(first.sent.size(), 1u);
    EXPECT_EQ(first.sent[0].size(), kProbeSize);
    EXPECT_TRUE(first.closed);
    // Both probes carry the whole inventory.
    EXPECT_EQ(m_sockets.Records[1]->sent[0], first.sent[0]);
    EXPECT_EQ(m_sockets.Records[1]->sentTo, Ipv4FromBytes(10, 255, 255, 255));

    ASSERT_EQ(m_devices.DisplayCount, 2);
    EXPECT_EQ(DisplayText(0, kDisplayDescription), u"Office");
    EXPECT_EQ(DisplayText(0, kDisplayModel), u"Model A");
    EXPECT_EQ(DisplayText(0, kDisplayIpText), u"192.168.1.101");
    EXPECT_EQ(DisplayText(0, kDisplayMacText), MacOf(1));
    EXPECT_EQ(DisplayText(1, kDisplayDescription), u"Cellar");
    // One diagnostic line per probe, so two adapters give two lines.
    EXPECT_EQ(m_diagnostics.size(), 2u);
}

TEST_F(ScanPassTest, DiagnosticLinePrintsTheAddressAsTheHostReadsIt) {
    const std::uint32_t destination = Ipv4FromBytes(127, 255, 255, 255);
    if constexpr (std::endian::native == std::endian::little)
        EXPECT_EQ(ScanPass::DiagnosticLine(destination), "server_to.sin_addr.s_addr = ffffff7f");
    else
        EXPECT_EQ(ScanPass::DiagnosticLine(destination), "server_to.sin_addr.s_addr = 7fffffff");

    // During a pass the line is emitted for the broadcast the probe is sent to.
    OneAdapter();
    RunPass();
    ASSERT_EQ(m_diagnostics.size(), 1u);
    EXPECT_EQ(m_diagnostics[0], ScanPass::DiagnosticLine(Ipv4FromBytes(192, 168, 1, 255)));
}

// A pass with no adapters still completes and empties both the raw count and the display count.
TEST_F(ScanPassTest, EmptyInventoryClearsThePreviousResult) {
    OneAdapter();
    Script({SocketEvent::Datagram(Reply(1))});
    RunPass();
    ASSERT_EQ(m_devices.DisplayCount, 1);

    m_source.Adapters = {};
    EXPECT_EQ(RunPass(), ScanOutcome::Completed);
    EXPECT_EQ(m_devices.Count, 0u);
    EXPECT_EQ(m_devices.DisplayCount, 0);
    // The one record is from the first pass, so the empty pass opened no socket.
    EXPECT_TRUE(m_sockets.Records.size() == 1u);
}

// With eleven adapters the pass stops before opening anything, reports the count and leaves the
// previous table untouched. Ten adapters are still scanned.
TEST_F(ScanPassTest, MoreThanTenAdaptersLeaveThePreviousResult) {
    OneAdapter();
    Script({SocketEvent::Datagram(Reply(1)), SocketEvent::Datagram(Reply(2))});
    RunPass();
    ASSERT_EQ(m_devices.DisplayCount, 2);

    std::vector<NetAdapter> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back(
            MakeNetAdapter("eth" + std::to_string(i), {{"10.0.0." + std::to_string(i + 1), "255.0.0.0"}}));
    m_source.Adapters = eleven;
    EXPECT_EQ(RunPass(), ScanOutcome::TooManyAdapters);
    EXPECT_EQ(m_observer.tooLarge, 11u);
    EXPECT_EQ(m_sockets.Records.size(), 1u); // nothing opened
    EXPECT_EQ(m_devices.Count, 2u);
    EXPECT_EQ(m_devices.DisplayCount, 2);
    EXPECT_EQ(DisplayText(1, kDisplayMacText), MacOf(2));

    eleven.pop_back(); // ten are scanned
    m_source.Adapters = eleven;
    EXPECT_EQ(RunPass(), ScanOutcome::Completed);
    // One record from the first pass plus ten new ones.
    EXPECT_EQ(m_sockets.Records.size(), 11u);
    // None of the ten sockets has a scripted reply, so the completed pass replaces the two old
    // devices with none.
    EXPECT_EQ(m_devices.DisplayCount, 0);
}

TEST_F(ScanPassTest, ZeroFirstAddressSkipsTheAdapterButItsOtherAddressesAreProbed) {
    m_source.Adapters = {MakeNetAdapter("eth0", {{"0.0.0.0", "0.0.0.0"}, {"10.0.0.5", "255.0.0.0"}}),
                         MakeNetAdapter("eth1", {{"192.168.1.10", "255.255.255.0"}})};
    RunPass();

    // Calls counts reads of the adapter source.
    EXPECT_EQ(m_source.Calls, 2); // built at the start, rebuilt for the zero address
    ASSERT_EQ(m_observer.skipped.size(), 1u);
    EXPECT_EQ(m_observer.skipped[0], std::make_pair(std::size_t{0}, SkipReason::NoAddress));
    ASSERT_EQ(m_sockets.Records.size(), 1u);
    EXPECT_EQ(m_sockets.Records[0]->boundAddress, Ipv4FromBytes(192, 168, 1, 10));
    // The probe parses back to every address pair of the inventory in order: eth0's zero pair,
    // eth0's second pair, then eth1's pair.
    const auto probe = DiscoveryProbe::Parse(m_sockets.Records[0]->sent[0]);
    ASSERT_TRUE(probe);
    ASSERT_EQ(probe->Pairs.size(), 3u);
    EXPECT_EQ(probe->Pairs[0], (ProbePair{0, 0}));
    EXPECT_EQ(probe->Pairs[1], (ProbePair{Ipv4FromBytes(10, 0, 0, 5), Ipv4FromBytes(255, 0, 0, 0)}));
}

TEST_F(ScanPassTest, ReadsTheAdapterCountAgainAfterARebuild) {
    // The rebuild for eth0's zero address finds only eth0 left: the pass must not go on to an
    // entry that no longer exists.
    m_source.Adapters = {MakeNetAdapter("eth0", {{"0.0.0.0", "0.0.0.0"}}),
                         MakeNetAdapter("eth1", {{"192.168.1.10", "255.255.255.0"}})};
    // Next gives the source's successive results: the first read returns the two adapters, and the
    // reread returns only eth0.
    m_source.Next = {m_source.Adapters, {MakeNetAdapter("eth0", {{"0.0.0.0", "0.0.0.0"}})}};
    RunPass();
    // eth0 is skipped and the reread leaves no eth1, so no socket is opened at all.
    EXPECT_TRUE(m_sockets.Records.empty());
}

// In adapter order, the scripts make eth0's socket fail to open, eth1 and eth2 fail to bind with
// different errors, and eth3 work normally.
TEST_F(ScanPassTest, SocketFailuresSkipTheAdapterAndRebuildOnlyWhenTheAddressIsGone) {
    m_source.Adapters = {MakeNetAdapter("eth0", {{"192.168.1.10", "255.255.255.0"}}),
                         MakeNetAdapter("eth1", {{"10.0.0.5", "255.0.0.0"}}),
                         MakeNetAdapter("eth2", {{"172.16.5.9", "255.255.240.0"}}),
                         MakeNetAdapter("eth3", {{"172.17.0.1", "255.255.0.0"}})};
    m_sockets.Scripts.push_back({.openError = EMFILE, .events = {}});
    m_sockets.Scripts.push_back({.bindError = EACCES, .events = {}});
    m_sockets.Scripts.push_back({.bindError = EADDRNOTAVAIL, .events = {}});
    m_sockets.Scripts.push_back({.events = {SocketEvent::Datagram(Reply(4))}});

    RunPass();

    // Only EADDRNOTAVAIL at bind causes a reread. EMFILE and EACCES just skip their adapter.
    EXPECT_EQ(m_source.Calls, 2); // the start, and once after "address not available"
    EXPECT_EQ(m_observer.errors,
              (std::vector<std::string>{"socket:" + std::to_string(EMFILE), "bind:" + std::to_string(EACCES),
                                        "bind:" + std::to_string(EADDRNOTAVAIL)}));
    // Each error report names the adapter it happened on; here eth1 for the EACCES bind.
    EXPECT_EQ(m_observer.errorInterfaces[1], u"eth1");
    // The report also carries a readable error text besides the code.
    EXPECT_FALSE(m_observer.errorTexts[0].empty());
    ASSERT_EQ(m_observer.skipped.size(), 3u);
    // A failed open is reported as SocketUnavailable, while both bind failures are reported as
    // BindFailed.
    EXPECT_EQ(m_observer.skipped[0].second, SkipReason::SocketUnavailable);
    EXPECT_EQ(m_observer.skipped[2].second, SkipReason::BindFailed);
    EXPECT_TRUE(m_sockets.Records[1]->closed); // a socket that failed to bind is closed
    EXPECT_TRUE(m_sockets.Records[1]->sent.empty());
    // Only eth3 got through, so only its device is stored.
    EXPECT_EQ(m_devices.DisplayCount, 1);
}

// A failed sendto is reported, but the socket is still read. The scripted reply arrives and is
// stored.
TEST_F(ScanPassTest, FailedSendStillWaitsForReplies) {
    OneAdapter();
    m_sockets.Scripts.push_back({.sendError = ENETUNREACH, .events = {SocketEvent::Datagram(Reply(1))}});
    RunPass();
    EXPECT_EQ(m_observer.errors, (std::vector<std::string>{"sendto:" + std::to_string(ENETUNREACH)}));
    EXPECT_EQ(m_devices.DisplayCount, 1);
}

// eth0's step ends at its Timeout, so Reply(2) queued after it is never read. eth1's step ends at
// the failed wait, so Reply(3) is never read either.
TEST_F(ScanPassTest, StepEndsAtATimeoutOrAFailedWait) {
    m_source.Adapters = {MakeNetAdapter("eth0", {{"192.168.1.10", "255.255.255.0"}}),
                         MakeNetAdapter("eth1", {{"10.0.0.5", "255.0.0.0"}})};
    Script({SocketEvent::Datagram(Reply(1)), SocketEvent::Timeout(), SocketEvent::Datagram(Reply(2))});
    Script({SocketEvent::WaitError(EINVAL), SocketEvent::Datagram(Reply(3))});
    RunPass();
    // Two waits on eth0: one that finds Reply(1) ready, then the one that times out.
    EXPECT_EQ(m_sockets.Records[0]->waits, 2);
    // One wait on eth1, the one that fails.
    EXPECT_EQ(m_sockets.Records[1]->waits, 1);
    EXPECT_EQ(m_observer.errors, (std::vector<std::string>{"poll:" + std::to_string(EINVAL)}));
    ASSERT_EQ(m_devices.DisplayCount, 1);
    EXPECT_EQ(DisplayText(0, kDisplayMacText), MacOf(1));
}

// Replies one byte too long or too short are ignored as WrongSize. Full-size datagrams with
// changed leading bytes are ignored as WrongType. None of them counts toward the step's reads or
// restarts its wait.
TEST_F(ScanPassTest, DatagramsThatAreNoReplyAreDroppedWithoutCounting) {
    OneAdapter();
    auto longer = Reply(1);
    longer.push_back(0);
    auto shorter = Reply(2);
    shorter.pop_back();
    auto wrongType = Reply(3);
    // A full-length datagram whose type byte differs is reported as WrongType, not WrongSize.
    wrongType[1] = 0x01;
    auto littleEndianType = Reply(4);
    littleEndianType[0] = 0x02;
    littleEndianType[1] = 0x00;
    std::vector<SocketEvent> events = {
        SocketEvent::Datagram(longer), SocketEvent::Datagram(shorter), SocketEvent::Datagram(wrongType),
        SocketEvent::Datagram(littleEndianType), SocketEvent::ReceiveError(ECONNREFUSED)};
    // A burst of junk ahead of the replies: it used to fill the 20 reads and hide the devices.
    for (int i = 0; i < 40; ++i)
        events.push_back(SocketEvent::Datagram(shorter));
    // Three replies arriving 5 ms apart, after all the junk.
    for (int d = 5; d < 8; ++d)
        events.push_back(SocketEvent::Datagram(Reply(d)).After(5ms));
    Script(events);

    RunPass();
    EXPECT_EQ(m_devices.DisplayCount, 3);
    EXPECT_EQ(DisplayText(0, kDisplayMacText), MacOf(5));
    // 44 = the 4 damaged datagrams plus the 40 short ones. The receive error is reported through
    // errors, not ignored.
    ASSERT_EQ(m_observer.ignored.size(), 44u);
    // The lengths show the encoded reply is 160 bytes: 161 and 159 for the padded and the trimmed
    // copy.
    EXPECT_EQ(m_observer.ignored[0], std::make_pair(std::ptrdiff_t{161}, IgnoreReason::WrongSize));
    EXPECT_EQ(m_observer.ignored[1], std::make_pair(std::ptrdiff_t{159}, IgnoreReason::WrongSize));
    EXPECT_EQ(m_observer.ignored[2], std::make_pair(std::ptrdiff_t{160}, IgnoreReason::WrongType));
    EXPECT_EQ(m_observer.ignored[3], std::make_pair(std::ptrdiff_t{160}, IgnoreReason::WrongType));
    EXPECT_EQ(m_observer.errors, (std::vector<std::string>{"recv:" + std::to_string(ECONNREFUSED)}));
    // The wait runs from the last accepted reply: 15 ms of replies, then one wait.
    EXPECT_EQ(m_sockets.Elapsed(), 1015ms);
}

// Each case: when datagrams arrive (after the previous one) and whether they are replies; the
// time at which the pass ends.
TEST_F(ScanPassTest, OnlyAcceptedRepliesRestartTheWait) {
    // arrivals holds each datagram's delay after the previous one and whether it is a real reply.
    // end is when the pass must finish.
    struct Case {
        const char* name;
        std::vector<std::pair<std::chrono::milliseconds, bool>> arrivals;
        std::chrono::milliseconds end;
    };
    // Silence ends one second after the probe. Junk every 900 or 500 ms never restarts the wait,
    // so both drips still end at 1000 ms. A reply at 900 ms, with or without junk before it, moves
    // the end to 1900 ms. A reply arriving exactly at 1000 ms is at the deadline and is not taken.
    const Case cases[] = {
        {"silence", {}, 1000ms},
        {"a junk drip every 900 ms",
         std::vector<std::pair<std::chrono::milliseconds, bool>>(20, {900ms, false}), 1000ms},
        {"a junk drip every 500 ms",
         std::vector<std::pair<std::chrono::milliseconds, bool>>(40, {500ms, false}), 1000ms},
        {"a reply at 900 ms", {{900ms, true}}, 1900ms},
        {"junk, then a reply within the wait", {{600ms, false}, {300ms, true}}, 1900ms},
        {"a reply just too late", {{1000ms, true}}, 1000ms},
    };
    for (const Case& c : cases) {
        // Reset per case so Elapsed and Records start from zero. m_devices is not reset, but the
        // cases do not check it.
        m_sockets = ScriptedSocketFactory();
        OneAdapter();
        std::vector<SocketEvent> events;
        for (const auto& [after, isReply] : c.arrivals) {
            // The device number comes from the event's position, so every real reply has its own
            // MAC and none is dropped as a repeat.
            auto bytes = Reply(static_cast<int>(events.size()));
            if (!isReply)
                bytes.resize(12);
            events.push_back(SocketEvent::Datagram(bytes).After(after));
        }
        Script(events);
        RunPass();
        EXPECT_EQ(m_sockets.Elapsed(), c.end) << c.name;
        // The socket is closed when its step ends, which here is also when the pass ends.
        EXPECT_EQ(m_sockets.Records[0]->closedAt, c.end) << c.name;
    }
}

// Junk and replies alternate. The step stops after the 20th accepted reply without waiting again,
// so the last five pairs stay unread.
TEST_F(ScanPassTest, TwentyAcceptedRepliesEndTheStepAndLeaveTheRestQueued) {
    OneAdapter();
    std::vector<SocketEvent> events;
    for (int d = 0; d < 25; ++d) {
        events.push_back(SocketEvent::Datagram(std::vector<std::uint8_t>(3)));
        events.push_back(SocketEvent::Datagram(Reply(d)));
    }
    Script(events);
    RunPass();
    // 20 reply reads plus the 20 junk reads that came before them.
    EXPECT_EQ(m_sockets.Records[0]->receives, 40); // 20 replies and the junk between them
    EXPECT_EQ(m_devices.DisplayCount, 20);
    // No event has a delay and no wait follows the 20th reply, so no time passes.
    EXPECT_EQ(m_sockets.Elapsed(), 0ms); // no wait after the 20th
}

// Five sockets are probed first and then waited on together. Each closes when its own step ends,
// and the pass lasts as long as the longest step, not the sum of all of them.
TEST_F(ScanPassTest, AllAdaptersWaitTogether) {
    std::vector<NetAdapter> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(MakeNetAdapter("eth" + std::to_string(i),
                                      {{"10.0." + std::to_string(i) + ".1", "255.255.255.0"}}));
    m_source.Adapters = five;
    // eth0 hears nothing and closes at 1000 ms. eth3 and eth4 get no scripts.
    Script({});
    // A reply at 700 ms restarts eth1's wait, so eth1 closes at 1700 ms.
    Script({SocketEvent::Datagram(Reply(1)).After(700ms)}); // ends at 1700 ms
    // eth2's wait fails at 300 ms, which closes it then and reports the error against eth2.
    Script({SocketEvent::WaitError(EINVAL).After(300ms)});
    RunPass();
    EXPECT_EQ(m_sockets.Elapsed(), 1700ms);
    ASSERT_EQ(m_sockets.Records.size(), 5u);
    // Every probe left before the first wait.
    for (const auto& record : m_sockets.Records)
        EXPECT_EQ(record->sent.size(), 1u);
    EXPECT_EQ(m_sockets.Records[0]->closedAt, 1000ms);
    EXPECT_EQ(m_sockets.Records[1]->closedAt, 1700ms);
    EXPECT_EQ(m_sockets.Records[2]->closedAt, 300ms);
    EXPECT_EQ(m_observer.errors, (std::vector<std::string>{"poll:" + std::to_string(EINVAL)}));
    EXPECT_EQ(m_observer.errorInterfaces, (std::vector<std::u16string>{u"eth2"}));
}

// Scripts of random arrivals for up to five adapters, run by the pass that waits on all at once,
// against what probing the adapters one after another stores: each adapter's script read under
// the step rules (a MAC already read in the step neither counts nor restarts the wait; no step
// lasts beyond its limit), then stored in adapter order with duplicates (by MAC) and the
// 20-device limit.
TEST_F(ScanPassTest, WaitingTogetherStoresExactlyWhatOneAfterAnotherWould) {
    using std::chrono::milliseconds;
    // A stored device reduced to the MAC and model, which is enough to tell which reply was kept.
    struct Stored {
        std::u16string mac, model;
        bool operator==(const Stored&) const = default;
    };
    // Reference model: reads each adapter's script alone, in adapter order, with a clock starting
    // at 0 at its probe, and returns the rows that should be stored.
    auto sequential = [](const std::vector<std::vector<SocketEvent>>& scripts) {
        std::vector<Stored> stored;
        for (const auto& events : scripts) {
            // The wait starts one second after the probe.
            milliseconds at{0}, deadline{1000};
            std::size_t accepted = 0;
            std::vector<std::u16string> read;
            for (const SocketEvent& event : events) {
                at += event.after;
                // A Timeout, an arrival at or after the deadline, or a failed wait ends this
                // adapter's step.
                if (event.kind == SocketEvent::Kind::Silence || at >= deadline ||
                    event.kind == SocketEvent::Kind::WaitError)
                    break;
                // Receive errors, wrong-size datagrams and those that Accepts rejects are passed
                // over without touching the deadline or the count.
                if (event.kind != SocketEvent::Kind::Datagram || event.bytes.size() != kReplySize ||
                    !DiscoveryReply::Accepts(
                        std::span<const std::uint8_t, kReplySize>(event.bytes.data(), kReplySize)))
                    continue;
                DeviceEntry entry;
                DiscoveryReply::Decode(
                    std::span<const std::uint8_t, kReplySize>(event.bytes.data(), kReplySize), entry);
                Stored device{std::u16string(FixedText(entry.MacText)),
                              std::u16string(FixedText(entry.Model))};
                // A MAC already read in this step neither counts nor moves the deadline.
                if (std::find(read.begin(), read.end(), device.mac) != read.end())
                    continue;
                read.push_back(device.mac);
                // Each new MAC moves the deadline one second past its arrival, capped at
                // kDefaultStepLimitMs after the probe.
                deadline = std::min(at + 1000ms, milliseconds{kDefaultStepLimitMs});
                const bool known = std::any_of(stored.begin(), stored.end(),
                                               [&](const Stored& s) { return s.mac == device.mac; });
                // A MAC stored from an earlier adapter, or a full table, keeps the device out of
                // the table. The reply still counts toward the step's limit below.
                if (!known && stored.size() < kMaxDevices)
                    stored.push_back(device);
                if (++accepted == kMaxRepliesPerAdapter)
                    break;
            }
        }
        return stored;
    };

    // Three zeros weight arrivals toward immediate ones. 999 ms and 1000 ms land on each side of
    // the one-second wait, and 1500 ms overshoots it.
    const milliseconds delays[] = {0ms, 0ms, 0ms, 10ms, 400ms, 999ms, 1000ms, 1500ms};
    // Fixed seeds keep the run repeatable, and a failure prints its seed.
    for (unsigned seed = 0; seed < 300; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
        // One to five adapters.
        const unsigned adapterCount = 1 + pick(5);
        std::vector<NetAdapter> adapters;
        std::vector<std::vector<SocketEvent>> scripts;
        int serial = 0;
        for (unsigned a = 0; a < adapterCount; ++a) {
            adapters.push_back(MakeNetAdapter("eth" + std::to_string(a),
                                              {{"10.0." + std::to_string(a) + ".1", "255.255.255.0"}}));
            std::vector<SocketEvent> events;
            // Up to 29 events per adapter.
            const unsigned length = pick(30);
            for (unsigned e = 0; e < length; ++e) {
                const milliseconds after = delays[pick(8)];
                // Out of 20 draws: 12 give an intact reply, 3 give a truncated one, 2 change the
                // type byte, and 1 each gives a receive error, a failed wait and a timeout.
                const unsigned kind = pick(20);
                // Twelve devices answer with a model that tells which reply this was.
                const std::string model = std::to_string(serial++);
                // Only twelve device numbers, so MACs repeat both within a step and across
                // adapters.
                auto reply = Reply(static_cast<int>(pick(12)), model);
                if (kind < 12) {
                    events.push_back(SocketEvent::Datagram(reply).After(after));
                } else if (kind < 15) {
                    // Any length under 200. A length of exactly 160 leaves an intact reply, which
                    // both the pass and the model accept.
                    reply.resize(pick(200));
                    events.push_back(SocketEvent::Datagram(reply).After(after));
                } else if (kind < 17) {
                    // The same byte the WrongType case above changes.
                    reply[1] = 1;
                    events.push_back(SocketEvent::Datagram(reply).After(after));
                } else if (kind < 18) {
                    events.push_back(SocketEvent::ReceiveError(ECONNREFUSED).After(after));
                } else if (kind < 19) {
                    events.push_back(SocketEvent::WaitError(EIO).After(after));
                } else {
                    events.push_back(SocketEvent::Timeout());
                }
            }
            scripts.push_back(events);
        }

        // Fresh factory per seed. m_devices carries over, but each completed pass replaces it.
        m_sockets = ScriptedSocketFactory();
        m_source.Adapters = adapters;
        for (const auto& events : scripts)
            Script(events);
        ASSERT_EQ(RunPass(), ScanOutcome::Completed);

        std::vector<Stored> stored;
        for (std::size_t i = 0; i < m_devices.DisplayCount; ++i)
            stored.push_back({DisplayText(i, kDisplayMacText), DisplayText(i, kDisplayModel)});
        // The pass that waits on every adapter at once must store the same rows, in the same
        // order, as the one-at-a-time model.
        ASSERT_EQ(stored, sequential(scripts)) << "seed " << seed;
        for (const auto& record : m_sockets.Records)
            EXPECT_TRUE(record->closed);
    }
}

// Listeners on broadcast addresses receive datagrams tagged with an interface index.
// InterfaceIndexes ties those indexes to adapter names, and each reply joins the step of the
// adapter it arrived on.
TEST_F(ScanPassTest, BroadcastRepliesCountForTheAdapterTheyArrivedOn) {
    m_source.Adapters = {MakeNetAdapter("eth0", {{"192.168.1.10", "255.255.255.0"}}),
                         MakeNetAdapter("eth1", {{"10.0.0.5", "255.0.0.0"}}),
                         MakeNetAdapter("eth2", {{"172.16.5.9", "255.255.255.255"}})};
    m_sockets.InterfaceIndexes = {{"eth0", 2}, {"eth1", 3}, {"eth2", 4}};
    // The limited broadcast gets a listener, as does each adapter's subnet broadcast.
    const std::uint32_t limited = Ipv4FromBytes(255, 255, 255, 255);
    const std::uint32_t subnet0 = Ipv4FromBytes(192, 168, 1, 255);
    Script({SocketEvent::Datagram(Reply(1)).After(100ms)});
    Script({});
    Script({});
    // Device 2 is heard on eth1 and, as Twice, on eth0. Device 3 arrives on index 7, which belongs
    // to no adapter. Device 1 reaches eth1 as Again. Nine bytes of junk reach eth0.
    m_sockets.ListenerScripts[limited] = {
        .events = {
            SocketEvent::Datagram(Reply(2)).On(3),
            SocketEvent::Datagram(Reply(2, "Twice")).On(2), // the same device heard on eth0 too
            SocketEvent::Datagram(Reply(3)).On(7),          // an interface that is no adapter of the pass
            SocketEvent::Datagram(Reply(1, "Again")).On(3),
            SocketEvent::Datagram(std::vector<std::uint8_t>(9)).On(2),
        }};
    // Device 4 reaches eth0 at 500 ms. Device 5 comes through eth0's subnet listener but on eth1's
    // index, and the three expected rows show it is not stored.
    m_sockets.ListenerScripts[subnet0] = {
        .events = {
            SocketEvent::Datagram(Reply(4)).After(500ms).On(2),
            SocketEvent::Datagram(Reply(5)).On(3), // eth0's subnet broadcast, but it came in on eth1
        }};
    // This listener cannot open. The error is reported as a listen failure and the pass goes on.
    m_sockets.ListenerScripts[Ipv4FromBytes(10, 255, 255, 255)] = {.openError = EADDRINUSE, .events = {}};

    RunPass();
    // Opened before the first probe left; none for a host mask, whose "broadcast" is the address.
    EXPECT_EQ(m_sockets.ListenerAddresses,
              (std::vector<std::uint32_t>{limited, subnet0, Ipv4FromBytes(10, 255, 255, 255)}));
    // Listeners bind the same local port as the adapter sockets.
    EXPECT_EQ(m_sockets.ListenerRecords[0]->boundPort, 28011);
    EXPECT_EQ(m_observer.errors, (std::vector<std::string>{"listen:" + std::to_string(EADDRINUSE)}));
    // eth0's replies in arrival order, then eth1's; the device heard on both keeps eth0's reply.
    ASSERT_EQ(m_devices.DisplayCount, 3);
    // Twice came in on eth0 at 0 ms, ahead of device 1's reply at 100 ms, so it is first. eth0's
    // rows come before eth1's, so this copy wins over eth1's.
    EXPECT_EQ(DisplayText(0, kDisplayMacText), MacOf(2));
    EXPECT_EQ(DisplayText(0, kDisplayModel), u"Twice");
    EXPECT_EQ(DisplayText(1, kDisplayMacText), MacOf(1));
    EXPECT_EQ(DisplayText(1, kDisplayModel), u"Model A");
    EXPECT_EQ(DisplayText(2, kDisplayMacText), MacOf(4));
    // A broadcast reply restarts its adapter's wait like any reply.
    EXPECT_EQ(m_sockets.Elapsed(), 1500ms);
    // Only the nine-byte datagram counts as ignored. The reply on index 7 is not reported there.
    EXPECT_EQ(m_observer.ignored.size(), 1u);
    // Every listener that opened was closed. The one that failed to open has nothing to close.
    for (const auto& record : m_sockets.ListenerRecords)
        EXPECT_TRUE(!record->opened || record->closed);
}

// Twenty-five distinct devices on one adapter: only twenty reads happen, and the last five stay
// queued.
TEST_F(ScanPassTest, TwentyFiveDevicesOnOneAdapterGiveTwentyReads) {
    OneAdapter();
    std::vector<SocketEvent> events;
    for (int d = 0; d < 25; ++d)
        events.push_back(SocketEvent::Datagram(Reply(d)));
    Script(events);
    RunPass();
    EXPECT_EQ(m_sockets.Records[0]->receives, 20);
    EXPECT_EQ(m_devices.Count, 20u);
    EXPECT_EQ(m_devices.DisplayCount, 20);
    // The 20th row is device 19. Devices 20 to 24 were never read.
    EXPECT_EQ(DisplayText(19, kDisplayMacText), MacOf(19));
}

// One host on the LAN that makes up replies, before and during the pass, sent straight to our
// port: it never sees the probe. Whatever it sends, the devices that answer keep their rows.
TEST_F(ScanPassTest, OneHostCannotPushTheDevicesOut) {
    const std::uint32_t host = Ipv4FromBytes(192, 168, 1, 66);
    // Made-up replies carry MACs starting with 0x0E, so they never share a MAC with the test
    // devices, whose MACs start with 0x02.
    auto fake = [](int n, std::uint32_t address) {
        const auto bytes = DiscoveryReply::Encode(address, {0x0E, 0, 0, 0, 0, static_cast<std::uint8_t>(n)},
                                                  "Fake", "Made up");
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    struct Case {
        const char* name;
        std::vector<SocketEvent> first; // ahead of the devices on eth0
        std::size_t fakeRowsKept;
    };
    std::vector<SocketEvent> twentyDistinct, copies, nowhere, flood;
    for (int n = 0; n < 20; ++n)
        twentyDistinct.push_back(SocketEvent::Datagram(fake(n, Ipv4FromBytes(10, 9, 9, 1 + n))).From(host));
    for (int n = 0; n < 1000; ++n)
        copies.push_back(SocketEvent::Datagram(fake(1, Ipv4FromBytes(10, 9, 9, 1))).From(host));
    for (std::uint32_t address : {Ipv4FromBytes(127, 0, 0, 1), 0u, 0xFFFFFFFFu, Ipv4FromBytes(224, 0, 0, 1)})
        nowhere.push_back(SocketEvent::Datagram(fake(static_cast<int>(nowhere.size()), address)).From(host));
    for (int n = 0; n < 200; ++n)
        flood.push_back(SocketEvent::Datagram(fake(n, Ipv4FromBytes(10, 9, 9, 1))).From(host));
    // Twenty, or two hundred, distinct fakes on eth0 each end with 17 fake rows, exactly the room
    // left beside the three devices in the 20-row table. A thousand copies of one reply leave one
    // row. Replies naming loopback, zero, all-ones or multicast addresses leave none.
    const Case cases[] = {
        {"twenty made-up devices", twentyDistinct, 17},
        {"a thousand copies of one reply", copies, 1},
        {"addresses no device has", nowhere, 0},
        {"two hundred made-up devices", flood, 17},
    };
    for (const Case& c : cases) {
        m_sockets = ScriptedSocketFactory();
        m_observer = RecordingObserver();
        m_source.Adapters = {MakeNetAdapter("eth0", {{"192.168.1.10", "255.255.255.0"}}),
                             MakeNetAdapter("eth1", {{"10.0.0.5", "255.0.0.0"}})};
        // The fakes are queued first on eth0, and the two real devices follow 5 ms apart. eth1
        // hears device 3 after 5 ms.
        std::vector<SocketEvent> eth0 = c.first;
        eth0.push_back(SocketEvent::Datagram(Reply(1)).After(5ms));
        eth0.push_back(SocketEvent::Datagram(Reply(2)).After(5ms));
        Script(eth0);
        Script({SocketEvent::Datagram(Reply(3)).After(5ms)});
        RunPass();

        std::vector<std::u16string> macs;
        for (std::size_t i = 0; i < m_devices.DisplayCount; ++i)
            macs.push_back(DisplayText(i, kDisplayMacText));
        for (int device : {1, 2, 3})
            EXPECT_NE(std::find(macs.begin(), macs.end(), MacOf(device)), macs.end()) << c.name;
        // The three devices plus the expected number of fake rows, and no more.
        EXPECT_EQ(macs.size(), c.fakeRowsKept + 3) << c.name;
        for (std::size_t i = 0; i < m_devices.DisplayCount; ++i) {
            const std::u16string ip = DisplayText(i, kDisplayIpText);
            // Every stored address is either a device's or one of the plausible unicast addresses
            // the fakes named.
            EXPECT_TRUE(ip.starts_with(u"192.168.1.") || ip.starts_with(u"10.9.9.")) << c.name;
        }
        // Nothing it sent restarted the wait for long: each step ends a second after its last device.
        EXPECT_LE(m_sockets.Elapsed(), 1015ms) << c.name;
    }
}

TEST_F(ScanPassTest, ARepeatedMacNeitherCountsNorRestartsTheWait) {
    OneAdapter();
    std::vector<SocketEvent> events;
    // The first copy arrives at once and the rest follow 300 ms apart.
    for (int n = 0; n < 30; ++n)
        events.push_back(SocketEvent::Datagram(Reply(1)).After(n == 0 ? 0ms : 300ms));
    Script(events);
    RunPass();
    EXPECT_EQ(m_devices.DisplayCount, 1);
    EXPECT_EQ(m_sockets.Elapsed(), 1000ms); // a second after the first copy, not after the last
    EXPECT_EQ(m_observer.duplicates.size(), 3u); // the copies at 300, 600 and 900 ms were read
}

TEST_F(ScanPassTest, AStepEndsAtItsLimitHoweverRepliesKeepComing) {
    // A new reply every 900 ms would restart the wait for ever: the step ends 3 s after its probe,
    // with the replies read until then.
    OneAdapter();
    std::vector<SocketEvent> events;
    for (int d = 0; d < 20; ++d)
        events.push_back(SocketEvent::Datagram(Reply(d)).After(900ms));
    Script(events);
    RunPass();
    // The reply at 2700 ms would move the deadline to 3700 ms, but the step is capped at 3000 ms
    // after its probe.
    EXPECT_EQ(m_sockets.Elapsed(), 3000ms);
    EXPECT_EQ(m_sockets.Records[0]->closedAt, 3000ms);
    EXPECT_EQ(m_devices.DisplayCount, 3); // at 900, 1800 and 2700 ms
}

TEST_F(ScanPassTest, AnAdapterThatLeavesTheTableDuringThePassSkipsNoOther) {
    // The rebuild after eth0's lost address (zero, or "not available" at bind) no longer lists
    // eth0: eth1 moved down to index 0, and is probed all the same, then eth2.
    const NetAdapter eth1 = MakeNetAdapter("eth1", {{"10.0.0.5", "255.0.0.0"}});
    const NetAdapter eth2 = MakeNetAdapter("eth2", {{"172.16.5.9", "255.255.240.0"}});
    for (bool zeroAddress : {true, false}) {
        m_sockets = ScriptedSocketFactory();
        const NetAdapter eth0 =
            MakeNetAdapter("eth0", {{zeroAddress ? "0.0.0.0" : "192.168.1.10", "255.255.255.0"}});
        m_source.Adapters = {eth0, eth1, eth2};
        // The first read lists all three adapters. The reread after eth0's loss lists only eth1
        // and eth2.
        m_source.Next = {m_source.Adapters, {eth1, eth2}};
        // Only the bind case needs a failing script for eth0. With a zero address eth0 opens no
        // socket, so the next two scripts line up with eth1 and eth2 either way.
        if (!zeroAddress)
            m_sockets.Scripts.push_back({.bindError = EADDRNOTAVAIL, .events = {}});
        Script({SocketEvent::Datagram(Reply(1))});
        Script({SocketEvent::Datagram(Reply(2))});
        RunPass();
        std::vector<std::uint32_t> bound;
        // Counting only bound records leaves out eth0's socket in the bind-failure case.
        for (const auto& record : m_sockets.Records)
            if (record->bound)
                bound.push_back(record->boundAddress);
        EXPECT_EQ(bound, (std::vector<std::uint32_t>{Ipv4FromBytes(10, 0, 0, 5), Ipv4FromBytes(172, 16, 5, 9)}))
            << zeroAddress;
        EXPECT_EQ(m_devices.DisplayCount, 2) << zeroAddress;
    }
}

// 15 devices on eth0 and 10 more on eth1 make 25 for a 20-row table, so eth1's last five are
// reported through OnTableFull.
TEST_F(ScanPassTest, FullTableDropsNewDevicesForTheRestOfThePass) {
    m_source.Adapters = {MakeNetAdapter("eth0", {{"192.168.1.10", "255.255.255.0"}}),
                         MakeNetAdapter("eth1", {{"10.0.0.5", "255.0.0.0"}})};
    std::vector<SocketEvent> first, second;
    for (int d = 0; d < 15; ++d)
        first.push_back(SocketEvent::Datagram(Reply(d)));
    for (int d = 15; d < 25; ++d)
        second.push_back(SocketEvent::Datagram(Reply(d)));
    Script(first);
    Script(second);
    RunPass();
    EXPECT_EQ(m_devices.DisplayCount, 20);
    EXPECT_EQ(m_observer.tableFull, 5);
    // The last row is device 19, the fifth device eth1 heard.
    EXPECT_EQ(DisplayText(19, kDisplayMacText), MacOf(19));
}

// Device 1 answers twice on eth0 and once on eth1 from another address. Both later copies are
// reported as duplicates, and the row keeps every field of the first reply.
TEST_F(ScanPassTest, DuplicatesAcrossAdaptersKeepTheFirstReply) {
    m_source.Adapters = {MakeNetAdapter("eth0", {{"192.168.1.10", "255.255.255.0"}}),
                         MakeNetAdapter("eth1", {{"10.0.0.5", "255.0.0.0"}})};
    Script({SocketEvent::Datagram(Reply(1, "First", "Seen first")),
            SocketEvent::Datagram(Reply(1, "Again", "Same adapter again"))});
    auto viaSecond =
        DiscoveryReply::Encode(Ipv4FromBytes(10, 0, 0, 77), {0x02, 0, 0, 0, 0, 1}, "Other", "Via eth1");
    Script({SocketEvent::Datagram(viaSecond), SocketEvent::Datagram(Reply(2))});
    RunPass();
    ASSERT_EQ(m_devices.DisplayCount, 2);
    EXPECT_EQ(DisplayText(0, kDisplayModel), u"First");
    EXPECT_EQ(DisplayText(0, kDisplayDescription), u"Seen first");
    EXPECT_EQ(DisplayText(0, kDisplayIpText), u"192.168.1.101");
    EXPECT_EQ(DisplayText(1, kDisplayMacText), MacOf(2));
    // One duplicate within eth0's step and one across adapters.
    EXPECT_EQ(m_observer.duplicates, (std::vector<std::u16string>{MacOf(1), MacOf(1)}));
}

// A second pass replaces the first pass's rows instead of merging with them.
TEST_F(ScanPassTest, SmallerPassAfterALargerOneShowsOnlyItsDevices) {
    OneAdapter();
    std::vector<SocketEvent> five;
    for (int d = 0; d < 5; ++d)
        five.push_back(SocketEvent::Datagram(Reply(d)));
    Script(five);
    RunPass();
    ASSERT_EQ(m_devices.DisplayCount, 5);

    Script({SocketEvent::Datagram(Reply(10)), SocketEvent::Datagram(Reply(11)),
            SocketEvent::Datagram(Reply(12))});
    RunPass();
    EXPECT_EQ(m_devices.Count, 3u);
    EXPECT_EQ(m_devices.DisplayCount, 3);
    EXPECT_EQ(DisplayText(0, kDisplayMacText), MacOf(10));
    EXPECT_EQ(DisplayText(2, kDisplayMacText), MacOf(12));
    EXPECT_EQ(FixedText(m_devices.Devices[3].MacText), u""); // raw records beyond Count are zero
}

// eth0's socket fails to close with EIO. The failure is reported and eth1 is still probed and
// stored.
TEST_F(ScanPassTest, FailedCloseIsReportedAndThePassGoesOn) {
    m_source.Adapters = {MakeNetAdapter("eth0", {{"192.168.1.10", "255.255.255.0"}}),
                         MakeNetAdapter("eth1", {{"10.0.0.5", "255.0.0.0"}})};
    m_sockets.Scripts.push_back({.closeError = EIO, .events = {}});
    Script({SocketEvent::Datagram(Reply(1))});
    RunPass();
    EXPECT_EQ(m_observer.errors, (std::vector<std::string>{"close:" + std::to_string(EIO)}));
    EXPECT_EQ(m_devices.DisplayCount, 1);
}

TEST_F(ScanPassTest, RaisedCancelEndsThePassAndKeepsTheDisplayCopy) {
    OneAdapter();
    Script({SocketEvent::Datagram(Reply(1))});
    RunPass();
    ASSERT_EQ(m_devices.DisplayCount, 1);

    CancelSignal cancel;
    cancel.Raise();
    // This context sets only Cancel, leaving Observer and Diagnostic unset. The raised signal
    // makes Run return Cancelled with the previous display rows unchanged.
    ScanContext context(m_adapters, m_devices, m_source, m_sockets);
    context.Cancel = &cancel;
    EXPECT_EQ(ScanPass(context).Run(), ScanOutcome::Cancelled);
    EXPECT_EQ(m_devices.DisplayCount, 1);
    EXPECT_EQ(DisplayText(0, kDisplayMacText), MacOf(1));
}

} // namespace
