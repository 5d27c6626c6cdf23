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

} // namespace

struct ScanPass::Step {
    std::size_t index = 0;
    std::u16string interfaceName;
    std::u16string address;
    unsigned interfaceIndex = 0;    // 0: unknown, then no broadcast is taken for this adapter
    std::uint32_t broadcastNet = 0; // where the probe went
    std::unique_ptr<DatagramSocket> socket;
    Clock::time_point deadline;
    std::size_t accepted = 0;
    std::vector<Reply> replies; // accepted, in arrival order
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
    ClearDeviceRecords(devices);

    // Every adapter is probed first; the waits come after, all at once.
    for (std::size_t i = 0; i < adapters.Count; ++i) {
        if (IsCancelled())
            return ScanOutcome::Cancelled;
        const AdapterEntry& entry = adapters.Entries[i];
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
        step.deadline = m_context.Sockets.Now() + m_context.ReplyWait;
        m_steps.push_back(std::move(step));
    }

    if (!CollectReplies())
        return ScanOutcome::Cancelled;
    for (Listener& listener : m_listeners)
        listener.socket->Close();

    for (const Step& step : m_steps) {
        SetCurrentAdapter(step);
        for (const Reply& reply : step.replies)
            StoreReply(reply);
    }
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
        TakeDatagram(step, buffer, received.length);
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
                TakeDatagram(step, buffer, received.length);
                break;
            }
        }
    }
}

void ScanPass::TakeDatagram(Step& step, std::span<const std::uint8_t, kReplySize> buffer,
                            std::ptrdiff_t length) {
    // Anything but an accepted reply is dropped here and changes nothing of the step.
    if (length != static_cast<std::ptrdiff_t>(kReplySize)) {
        if (m_context.Observer)
            m_context.Observer->OnDatagramIgnored(length, IgnoreReason::WrongSize);
        return;
    }
    if (!DiscoveryReply::Accepts(buffer)) {
        if (m_context.Observer)
            m_context.Observer->OnDatagramIgnored(length, IgnoreReason::WrongType);
        return;
    }
    Reply& reply = step.replies.emplace_back();
    std::copy(buffer.begin(), buffer.end(), reply.begin());
    step.deadline = m_context.Sockets.Now() + m_context.ReplyWait;
    if (++step.accepted >= kMaxRepliesPerAdapter)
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

void ScanPass::StoreReply(std::span<const std::uint8_t, kReplySize> reply) {
    DeviceTable& devices = m_context.Devices;
    DeviceEntry entry;
    DiscoveryReply::Decode(reply, entry);
    if (devices.Count >= kMaxDevices) {
        if (m_context.Observer)
            m_context.Observer->OnTableFull(FixedText(entry.MacText));
        return;
    }
    // A device keeps the data of its first reply in the pass, whichever adapter it came through.
    if (FindDeviceByMac(devices, entry.MacText) >= 0) {
        if (m_context.Observer)
            m_context.Observer->OnDuplicateDropped(FixedText(entry.MacText));
        return;
    }
    devices.Devices[devices.Count] = entry;
    ++devices.Count;
    if (m_context.Observer)
        m_context.Observer->OnDeviceStored(devices.Count - 1);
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
