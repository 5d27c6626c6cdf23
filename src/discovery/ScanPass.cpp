#include "discovery/ScanPass.h"

#include "discovery/AdapterTable.h"
#include "discovery/AddressText.h"
#include "discovery/DeviceTable.h"
#include "discovery/DiscoveryProbe.h"
#include "discovery/DiscoveryReply.h"
#include "discovery/ScanObserver.h"
#include "platform/net/AnsiText.h"
#include "platform/net/CancelSignal.h"
#include "platform/net/DatagramSocket.h"
#include "platform/net/SocketError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kLimitedBroadcast = 0xFFFFFFFFu;

// Datagrams read from one socket before the others and the clock get their turn: under a flood
// every step still ends on time.
constexpr int kReadsPerWake = 64;

// How much longer than the longest step a pass waits for another pass of ours to end.
constexpr std::chrono::milliseconds kTurnSlack{2000};

} // namespace

struct ScanPass::Taken {
    Reply reply;
    std::uint32_t sourceNet = 0;
};

struct ScanPass::Step {
    std::size_t index = 0;
    std::u16string interfaceName;
    std::u16string address;
    unsigned interfaceIndex = 0;    // 0: unknown, then no broadcast is taken for this adapter
    std::uint32_t broadcastNet = 0; // where the probe went
    std::unique_ptr<DatagramSocket> socket;
    Clock::time_point deadline;
    Clock::time_point limit; // the latest the step may end, replies or not
    std::size_t senders = 0;    // the addresses that replies came from
    std::vector<Taken> replies; // accepted, in arrival order
    bool active = true;
};

struct ScanPass::Listener {
    std::uint32_t addressNet = 0;
    std::unique_ptr<DatagramSocket> socket;
    bool failed = false;
};

ScanPass::ScanPass(const ScanContext& context) : m_context(context) {}

ScanPass::~ScanPass() = default;

ScanOutcome ScanPass::Run() {
    AdapterTable& adapters = m_context.Adapters;
    DeviceTable& devices = m_context.Devices;

    BuildAdapterTable(adapters, m_context.Source);
    if (adapters.Found > kMaxScannedAdapters) {
        if (m_context.Observer)
            m_context.Observer->OnInventoryTooLarge(adapters.Found);
        return ScanOutcome::TooManyAdapters;
    }
    // Our own passes take turns at the port (the desktop program's rescan and a scan from a script
    // may start together); one that waits too long goes on, and its binds say why they fail.
    const auto turn = m_context.Sockets.WaitForPortTurn(m_context.LocalPort, m_context.StepLimit + kTurnSlack,
                                                        m_context.Cancel);
    if (IsCancelled())
        return ScanOutcome::Cancelled;
    ClearDeviceRecords(devices);

    // Every adapter is probed first; the waits come after, all at once. The table can be rebuilt
    // on the way, and an adapter that left it moves the others down: the next one is found by name.
    std::vector<std::u16string> handled;
    for (std::size_t i = NextAdapter(handled); i < adapters.Count; i = NextAdapter(handled)) {
        if (IsCancelled())
            return ScanOutcome::Cancelled;
        const AdapterEntry& entry = adapters.Entries[i];
        handled.emplace_back(FixedText(entry.Name));
        Step step;
        step.index = i;
        step.interfaceName = FixedText(entry.Name);
        step.address = FixedText(entry.FirstAddress.Address);
        SetCurrentAdapter(step);
        const std::uint32_t addressNet = ParseAddressText(entry.FirstAddress.Address);
        const std::uint32_t maskNet = ParseAddressText(entry.FirstAddress.Mask);

        if (addressNet == 0) {
            // No usable address (yet): the adapter may have gained one meanwhile, so look again.
            BuildAdapterTable(adapters, m_context.Source);
            Skip(SkipReason::NoAddress);
            continue;
        }
        step.socket = OpenProbeSocket(addressNet);
        if (!step.socket)
            continue;
        step.interfaceIndex = m_context.Sockets.InterfaceIndex(Utf16ToAnsi(step.interfaceName));
        step.broadcastNet = DiscoveryProbe::Destination(addressNet, maskNet);
        // Listening before the probe leaves, so that no broadcast answer can come too early.
        if (step.interfaceIndex != 0) {
            OpenBroadcastListener(kLimitedBroadcast);
            if (step.broadcastNet != addressNet)
                OpenBroadcastListener(step.broadcastNet);
        }
        SendProbe(*step.socket, addressNet, maskNet);
        const Clock::time_point sent = m_context.Sockets.Now();
        step.limit = sent + m_context.StepLimit;
        step.deadline = std::min(sent + m_context.ReplyWait, step.limit);
        m_steps.push_back(std::move(step));
    }

    if (!CollectReplies())
        return ScanOutcome::Cancelled;
    for (Listener& listener : m_listeners)
        listener.socket->Close();

    StoreReplies();
    PublishDeviceRecords(devices);
    return ScanOutcome::Completed;
}

std::string ScanPass::DiagnosticLine(std::uint32_t destinationNet) {
    char line[64];
    std::snprintf(line, sizeof line, "server_to.sin_addr.s_addr = %x", static_cast<unsigned>(destinationNet));
    return line;
}

std::unique_ptr<DatagramSocket> ScanPass::OpenProbeSocket(std::uint32_t addressNet) {
    int error = 0;
    auto socket = m_context.Sockets.Open(error);
    if (!socket) {
        ReportSocketError("socket", error);
        Skip(SkipReason::SocketUnavailable);
        return nullptr;
    }
    error = socket->Bind(addressNet, m_context.LocalPort);
    if (error == 0)
        return socket;
    ReportSocketError("bind", error);
    if (error == EADDRINUSE && m_context.PortInUse)
        m_context.PortInUse();
    // The address is no longer on this machine: the inventory is out of date.
    if (error == EADDRNOTAVAIL)
        BuildAdapterTable(m_context.Adapters, m_context.Source);
    socket->Close();
    Skip(SkipReason::BindFailed);
    return nullptr;
}

void ScanPass::OpenBroadcastListener(std::uint32_t broadcastNet) {
    if (std::find(m_listenerAddresses.begin(), m_listenerAddresses.end(), broadcastNet) !=
        m_listenerAddresses.end())
        return;
    m_listenerAddresses.push_back(broadcastNet);
    int error = 0;
    auto socket = m_context.Sockets.OpenBroadcastListener(broadcastNet, m_context.LocalPort, error);
    if (!socket) {
        // Without it only replies by broadcast are missed; the probe and the unicast replies go on.
        if (error != 0)
            ReportSocketError("listen", error);
        return;
    }
    m_listeners.push_back({broadcastNet, std::move(socket), false});
}

void ScanPass::SendProbe(DatagramSocket& socket, std::uint32_t addressNet, std::uint32_t maskNet) {
    const DiscoveryProbe::Bytes probe = DiscoveryProbe::Build(m_context.Adapters);
    const std::uint32_t destinationNet = DiscoveryProbe::Destination(addressNet, maskNet);
    if (m_context.Diagnostic)
        m_context.Diagnostic(DiagnosticLine(destinationNet));
    // A failed send is only reported: replies are still awaited, as for a probe that went out.
    if (const int error = socket.SendTo(probe, destinationNet, m_context.DestinationPort); error != 0)
        ReportSocketError("sendto", error);
}

bool ScanPass::CollectReplies() {
    // Sockets waited on this round and who owns each: a step, or a listener (step null).
    std::vector<DatagramSocket*> sockets;
    std::vector<std::pair<Step*, Listener*>> owners;
    std::vector<WaitResult> states;
    for (;;) {
        if (IsCancelled())
            return false;
        const Clock::time_point now = m_context.Sockets.Now();
        Clock::time_point next = Clock::time_point::max();
        sockets.clear();
        owners.clear();
        for (Step& step : m_steps) {
            if (!step.active)
                continue;
            if (now >= step.deadline) {
                EndStep(step);
                continue;
            }
            next = std::min(next, step.deadline);
            sockets.push_back(step.socket.get());
            owners.emplace_back(&step, nullptr);
        }
        if (sockets.empty())
            return true;
        for (Listener& listener : m_listeners) {
            if (listener.failed)
                continue;
            sockets.push_back(listener.socket.get());
            owners.emplace_back(nullptr, &listener);
        }
        states.assign(sockets.size(), WaitResult{});
        const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(next - now);
        const WaitResult wait = m_context.Sockets.WaitAny(sockets, states, timeout, m_context.Cancel);
        if (wait.status == WaitResult::Status::Cancelled)
            return false;
        if (wait.status == WaitResult::Status::Failed) {
            // The wait itself failed: every step that waited in it ends, as its own wait would.
            for (auto& [step, listener] : owners) {
                if (!step)
                    continue;
                SetCurrentAdapter(*step);
                ReportSocketError("poll", wait.error);
                EndStep(*step);
            }
            return true;
        }
        if (wait.status != WaitResult::Status::Readable)
            continue;
        for (std::size_t i = 0; i < owners.size(); ++i) {
            auto [step, listener] = owners[i];
            if (states[i].status == WaitResult::Status::Failed) {
                if (step) {
                    SetCurrentAdapter(*step);
                    ReportSocketError("poll", states[i].error);
                    EndStep(*step);
                } else {
                    listener->failed = true;
                }
                continue;
            }
            if (states[i].status != WaitResult::Status::Readable)
                continue;
            if (step)
                ReadStep(*step);
            else
                ReadListener(*listener);
        }
    }
}

void ScanPass::ReadStep(Step& step) {
    for (int read = 0; read < kReadsPerWake && step.active; ++read) {
        Reply buffer{};
        const ReceiveResult received = step.socket->Receive(buffer);
        if (received.length < 0) {
            if (received.error != EAGAIN && received.error != EWOULDBLOCK) {
                SetCurrentAdapter(step);
                ReportSocketError("recv", received.error);
            }
            return;
        }
        TakeDatagram(step, buffer, received);
    }
}

void ScanPass::ReadListener(Listener& listener) {
    for (int read = 0; read < kReadsPerWake; ++read) {
        Reply buffer{};
        const ReceiveResult received = listener.socket->Receive(buffer);
        if (received.length < 0)
            return;
        // A broadcast is the reply of the adapter it arrived on, if that adapter is still
        // waiting and the broadcast went to its subnet or to everyone; anything else is not ours.
        for (Step& step : m_steps) {
            if (step.active && step.interfaceIndex != 0 && step.interfaceIndex == received.interfaceIndex &&
                (listener.addressNet == kLimitedBroadcast || listener.addressNet == step.broadcastNet)) {
                TakeDatagram(step, buffer, received);
                break;
            }
        }
    }
}

void ScanPass::TakeDatagram(Step& step, std::span<const std::uint8_t, kReplySize> buffer,
                            const ReceiveResult& received) {
    // Anything but an accepted reply is dropped here and changes nothing of the step.
    const std::ptrdiff_t length = received.length;
    if (length != static_cast<std::ptrdiff_t>(kReplySize)) {
        Ignore(length, IgnoreReason::WrongSize);
        return;
    }
    if (!DiscoveryReply::Accepts(buffer)) {
        Ignore(length, IgnoreReason::WrongType);
        return;
    }
    if (!DiscoveryReply::NamesAHostAddress(buffer)) {
        Ignore(length, IgnoreReason::NoHostAddress);
        return;
    }
    // A device answers a probe once: a reply that repeats a MAC of this step adds nothing, so it
    // neither counts nor restarts the wait, and copies of one reply cannot end the step early.
    const auto sameMac = [&](const Taken& taken) {
        return std::equal(taken.reply.begin() + kReplyMacOffset, taken.reply.begin() + kReplyMacOffset + kReplyMacSize,
                          buffer.begin() + kReplyMacOffset);
    };
    if (std::any_of(step.replies.begin(), step.replies.end(), sameMac)) {
        if (m_context.Observer) {
            DeviceEntry entry;
            DiscoveryReply::Decode(buffer, entry);
            m_context.Observer->OnDuplicateDropped(FixedText(entry.MacText));
        }
        return;
    }
    // The step counts senders: a device has an address of its own, so on a real network that is
    // one per reply, while one host that makes up replies counts once however many it sends. No
    // sender can have more than a full table of devices stored, so more are not kept.
    const auto fromSender = [&](const Taken& taken) { return taken.sourceNet == received.sourceNet; };
    const auto ofThisSender =
        static_cast<std::size_t>(std::count_if(step.replies.begin(), step.replies.end(), fromSender));
    if (ofThisSender >= kMaxDevices) {
        Ignore(length, IgnoreReason::SenderFull);
        return;
    }
    Taken& taken = step.replies.emplace_back();
    std::copy(buffer.begin(), buffer.end(), taken.reply.begin());
    taken.sourceNet = received.sourceNet;
    step.deadline = std::min(m_context.Sockets.Now() + m_context.ReplyWait, step.limit);
    if (ofThisSender == 0 && ++step.senders >= kMaxRepliesPerAdapter)
        EndStep(step);
}

void ScanPass::EndStep(Step& step) {
    step.active = false;
    // Datagrams still queued are discarded with the socket.
    if (const int error = step.socket->Close(); error != 0) {
        SetCurrentAdapter(step);
        ReportSocketError("close", error);
    }
}

void ScanPass::StoreReplies() {
    // Every reply of the pass in the order one adapter after another would have stored them;
    // a device keeps the data of its first reply, whichever adapter it came through.
    struct Candidate {
        const Step* step;
        std::uint32_t sourceNet;
        DeviceEntry entry;
    };
    std::vector<Candidate> candidates;
    for (const Step& step : m_steps) {
        for (const Taken& taken : step.replies) {
            Candidate candidate{&step, taken.sourceNet, {}};
            DiscoveryReply::Decode(taken.reply, candidate.entry);
            const std::u16string_view mac = FixedText(candidate.entry.MacText);
            const auto sameMac = [&](const Candidate& other) { return FixedText(other.entry.MacText) == mac; };
            if (std::any_of(candidates.begin(), candidates.end(), sameMac)) {
                if (m_context.Observer)
                    m_context.Observer->OnDuplicateDropped(mac);
                continue;
            }
            candidates.push_back(candidate);
        }
    }
    // More devices than the table holds: the first ones to answer are kept, except that no
    // sender keeps more than the table can give it while others still wait. Each sender may fill
    // up to a level that the table holds for every sender; the places left over go in answer
    // order. On a real network every device answers from its own address, so the level is 0 and
    // exactly the first 20 devices are kept; one host that answers for many cannot push out the
    // devices of other senders.
    std::vector<std::uint32_t> senders;
    std::vector<std::size_t> perSender;
    std::vector<std::size_t> rank(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::uint32_t sender = candidates[i].sourceNet;
        const auto found = std::find(senders.begin(), senders.end(), sender);
        const std::size_t s = static_cast<std::size_t>(found - senders.begin());
        if (found == senders.end()) {
            senders.push_back(sender);
            perSender.push_back(0);
        }
        rank[i] = perSender[s]++;
    }
    const auto room = [&](std::size_t level) {
        std::size_t total = 0;
        for (std::size_t count : perSender)
            total += std::min(count, level);
        return total;
    };
    std::size_t level = 0;
    while (level < kMaxDevices && room(level + 1) <= kMaxDevices && room(level + 1) > room(level))
        ++level;
    std::size_t leftOver = kMaxDevices - std::min(kMaxDevices, room(level));

    for (std::size_t i = 0; i < candidates.size(); ++i) {
        SetCurrentAdapter(*candidates[i].step);
        const bool kept = rank[i] < level || (rank[i] == level && leftOver > 0);
        if (rank[i] == level && kept)
            --leftOver;
        StoreReply(candidates[i].entry, kept);
    }
}

void ScanPass::StoreReply(const DeviceEntry& entry, bool kept) {
    DeviceTable& devices = m_context.Devices;
    if (!kept || devices.Count >= kMaxDevices) {
        if (m_context.Observer)
            m_context.Observer->OnTableFull(FixedText(entry.MacText));
        return;
    }
    devices.Devices[devices.Count] = entry;
    ++devices.Count;
    if (m_context.Observer)
        m_context.Observer->OnDeviceStored(devices.Count - 1);
}

void ScanPass::Ignore(std::ptrdiff_t length, IgnoreReason reason) {
    if (m_context.Observer)
        m_context.Observer->OnDatagramIgnored(length, reason);
}

std::size_t ScanPass::NextAdapter(const std::vector<std::u16string>& handled) const {
    const AdapterTable& adapters = m_context.Adapters;
    // Interfaces that keep coming and going cannot hold a pass for ever.
    if (handled.size() >= 2 * kMaxScannedAdapters)
        return adapters.Count;
    for (std::size_t i = 0; i < adapters.Count; ++i) {
        if (std::find(handled.begin(), handled.end(), FixedText(adapters.Entries[i].Name)) == handled.end())
            return i;
    }
    return adapters.Count;
}

void ScanPass::SetCurrentAdapter(const Step& step) {
    m_index = step.index;
    m_interface = step.interfaceName;
    m_address = step.address;
}

void ScanPass::Skip(SkipReason reason) {
    if (m_context.Observer)
        m_context.Observer->OnAdapterSkipped(m_index, m_interface, m_address, reason);
}

void ScanPass::ReportSocketError(const char* operation, int error) {
    if (!m_context.Observer)
        return;
    const std::string message = SocketErrorText(error);
    SocketErrorReport report;
    report.Operation = operation;
    report.Interface = m_interface;
    report.Address = m_address;
    report.Error = error;
    report.ErrorText = message;
    m_context.Observer->OnSocketError(report);
}

bool ScanPass::IsCancelled() const {
    return m_context.Cancel && m_context.Cancel->IsRaised();
}
