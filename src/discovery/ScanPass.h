#pragma once

// One complete discovery run over every adapter of the inventory.
//
// It rebuilds the inventory, refuses to scan more than 10 adapters (the previous result stays),
// waits for its turn at the local port (other passes of this user), clears the device records,
// then for each adapter binds a socket to the adapter's first address (port 28011) and sends the
// probe to that address's directed broadcast (port 28010). Once every adapter has been probed, it
// waits on all their sockets together: each adapter's step keeps its own rules and ends one reply
// wait after its probe or its last accepted reply, after accepted replies from its 20th sender,
// when its wait fails, or at the latest 3 s after its probe. A datagram that is no reply is read and
// dropped: it neither counts nor restarts the wait, so nobody on the network can stall a pass or end
// a step early with junk. Nor with replies: one that repeats a MAC the step already took, or names
// an address no device has, is dropped the same way, and a sender that makes up many devices counts
// once. At the end the replies are stored adapter by adapter in table order, and within an adapter
// in arrival order, which is exactly what probing the adapters one after another would store;
// when more than 20 devices answered, no sender keeps more than leaves room for the devices of
// every other sender (see StoreReplies). Then the records are copied into the display copy.
//
// Replies that a device sends by broadcast (to the adapter's directed broadcast or to
// 255.255.255.255, port 28011) instead of to the probing socket count for the adapter they
// arrived on: a device whose address lies outside the computer's subnet can answer no other way,
// and Linux does not deliver broadcasts to a socket bound to a unicast address.
//
// The inventory is rebuilt when an address turns out to be unusable, so the next adapter is looked
// up again before every probe: the first one, in table order, whose name was not handled yet. Runs to completion on the calling thread. Errors only shape
// the result; the context's observer hears why. A raised cancel signal ends the pass at once and
// leaves the display copy as it was.

#include "discovery/DeviceEntry.h"
#include "discovery/DiscoveryWire.h"
#include "discovery/ScanContext.h"
#include "discovery/ScanObserver.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class DatagramSocket;
struct ReceiveResult;

enum class ScanOutcome {
    Completed,       // display copy written
    TooManyAdapters, // nothing scanned, previous result in place
    Cancelled,       // ended early, display copy untouched
};

class ScanPass {
public:
    explicit ScanPass(const ScanContext& context);
    ~ScanPass();
    ScanPass(const ScanPass&) = delete;
    ScanPass& operator=(const ScanPass&) = delete;

    ScanOutcome Run();

    // The diagnostic line of a probe to this destination: the network-order value printed as the
    // host reads it, so 127.255.255.255 gives "server_to.sin_addr.s_addr = ffffff7f" on x86.
    static std::string DiagnosticLine(std::uint32_t destinationNet);

private:
    struct Taken;
    struct Step;
    struct Listener;
    using Reply = std::array<std::uint8_t, kReplySize>;

    std::unique_ptr<DatagramSocket> OpenProbeSocket(std::uint32_t addressNet);
    void OpenBroadcastListener(std::uint32_t broadcastNet);
    void SendProbe(DatagramSocket& socket, std::uint32_t addressNet, std::uint32_t maskNet);
    // False when the pass was cancelled during the wait.
    bool CollectReplies();
    void ReadStep(Step& step);
    void ReadListener(Listener& listener);
    void TakeDatagram(Step& step, std::span<const std::uint8_t, kReplySize> buffer, const ReceiveResult& received);
    void EndStep(Step& step);
    void StoreReplies();
    // kept false: the reply's device finds no room in the table.
    void StoreReply(const DeviceEntry& entry, bool kept);
    void Ignore(std::ptrdiff_t length, IgnoreReason reason);
    // The first entry of the adapter table whose name is not among those handled; Count when none.
    std::size_t NextAdapter(const std::vector<std::u16string>& handled) const;

    void SetCurrentAdapter(const Step& step);
    void Skip(SkipReason reason);
    void ReportSocketError(const char* operation, int error);
    bool IsCancelled() const;

    const ScanContext& m_context;
    std::vector<Step> m_steps; // in probing order
    std::vector<Listener> m_listeners;
    std::vector<std::uint32_t> m_listenerAddresses; // every broadcast address tried, opened or not
    // The adapter that reports are about.
    std::size_t m_index = 0;
    std::u16string m_interface;
    std::u16string m_address;
};
