#pragma once

// Test doubles for the scan pass: an adapter source that lists what the test says, and sockets
// that play a script (datagrams, time-outs, errors) and record what the pass did with them.

#include "discovery/DiscoveryWire.h"
#include "platform/net/AdapterSource.h"
#include "platform/net/CancelSignal.h"
#include "platform/net/DatagramSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

inline NetAdapter MakeNetAdapter(std::string name, std::vector<NetAdapterAddress> addresses) {
    NetAdapter adapter;
    adapter.Name = std::move(name);
    adapter.Description = adapter.Name + " driver";
    adapter.Addresses = std::move(addresses);
    return adapter;
}

class FakeAdapterSource : public AdapterSource {
public:
    std::vector<NetAdapter> ListAdapters() override {
        ++Calls;
        if (!Next.empty()) {
            Adapters = std::move(Next.front());
            Next.pop_front();
        }
        return Adapters;
    }
    std::vector<NetAdapter> Adapters;
    // Lists to hand out on the following calls, one each; then Adapters stays.
    std::deque<std::vector<NetAdapter>> Next;
    int Calls = 0;
};

// One event of what a socket's wait and receive meet. An event is due `after` past the moment
// the socket's previous event was taken (or the socket was opened); time is the factory's own,
// so a script of seconds plays in no time.
struct SocketEvent {
    // Silence: nothing more arrives; the step's wait runs out.
    enum class Kind { Datagram, Silence, WaitError, ReceiveError };
    Kind kind = Kind::Silence;
    std::vector<std::uint8_t> bytes;
    int error = 0;
    std::chrono::milliseconds after{0};
    unsigned interfaceIndex = 0; // told by a broadcast listener's receive
    // The sender; by default a reply comes from the device address inside it, as on a real network.
    std::uint32_t sourceNet = 0;

    static SocketEvent Datagram(std::span<const std::uint8_t> data) {
        SocketEvent event{Kind::Datagram, std::vector<std::uint8_t>(data.begin(), data.end()), 0};
        if (data.size() >= kReplyAddressOffset + 4)
            std::memcpy(&event.sourceNet, data.data() + kReplyAddressOffset, 4);
        return event;
    }
    static SocketEvent Timeout() { return {Kind::Silence, {}, 0}; }
    static SocketEvent WaitError(int error) { return {Kind::WaitError, {}, error}; }
    static SocketEvent ReceiveError(int error) { return {Kind::ReceiveError, {}, error}; }
    SocketEvent After(std::chrono::milliseconds delay) && {
        after = delay;
        return std::move(*this);
    }
    SocketEvent On(unsigned index) && {
        interfaceIndex = index;
        return std::move(*this);
    }
    SocketEvent From(std::uint32_t senderNet) && {
        sourceNet = senderNet;
        return std::move(*this);
    }
};

struct SocketScript {
    int openError = 0; // the factory gives no socket
    int bindError = 0;
    int sendError = 0;
    int closeError = 0;
    // Played in order; when they run out, the socket stays silent.
    std::vector<SocketEvent> events;
};

// What the pass did with one socket.
struct SocketRecord {
    bool opened = false;
    bool bound = false;
    std::uint32_t boundAddress = 0;
    std::uint16_t boundPort = 0;
    std::vector<std::vector<std::uint8_t>> sent;
    std::uint32_t sentTo = 0;
    std::uint16_t sentPort = 0;
    int waits = 0;    // waits this socket took part in
    int receives = 0; // datagrams (and receive errors) taken
    bool closed = false;
    std::chrono::milliseconds closedAt{-1}; // on the factory's clock
};

class ScriptedSocket : public DatagramSocket {
public:
    using Clock = std::chrono::steady_clock;

    ScriptedSocket(SocketScript script, SocketRecord& record, const Clock::time_point& now)
        : m_script(std::move(script)), m_record(record), m_now(now), m_lastTaken(now) {}

    int Bind(std::uint32_t addressNet, std::uint16_t port) override {
        m_record.boundAddress = addressNet;
        m_record.boundPort = port;
        m_record.bound = m_script.bindError == 0;
        return m_script.bindError;
    }
    int SendTo(std::span<const std::uint8_t> bytes, std::uint32_t addressNet, std::uint16_t port) override {
        m_record.sent.emplace_back(bytes.begin(), bytes.end());
        m_record.sentTo = addressNet;
        m_record.sentPort = port;
        return m_script.sendError;
    }
    ReceiveResult Receive(std::span<std::uint8_t> buffer) override {
        if (!IsDue() || Next().kind == SocketEvent::Kind::WaitError)
            return {-1, EAGAIN};
        ++m_record.receives;
        const SocketEvent& event = Take();
        if (event.kind == SocketEvent::Kind::ReceiveError)
            return {-1, event.error};
        // Like a datagram socket with MSG_TRUNC: copy what fits, tell the real length.
        if (!event.bytes.empty())
            std::memcpy(buffer.data(), event.bytes.data(), std::min(buffer.size(), event.bytes.size()));
        return {static_cast<std::ptrdiff_t>(event.bytes.size()), 0, event.interfaceIndex, event.sourceNet};
    }
    int Close() override {
        m_record.closed = true;
        m_record.closedAt = std::chrono::duration_cast<std::chrono::milliseconds>(m_now.time_since_epoch());
        return m_script.closeError;
    }

    // When the next event is due; max when the socket stays silent.
    Clock::time_point DueAt() const {
        if (m_next >= m_script.events.size() || Next().kind == SocketEvent::Kind::Silence)
            return Clock::time_point::max();
        return m_lastTaken + Next().after;
    }
    bool IsDue() const { return DueAt() <= m_now; }
    void CountWait() { ++m_record.waits; }
    // The state a wait sees now; a due wait error is used up by being seen.
    WaitResult State() {
        ++m_record.waits;
        if (!IsDue())
            return {WaitResult::Status::TimedOut, 0};
        if (Next().kind == SocketEvent::Kind::WaitError)
            return {WaitResult::Status::Failed, Take().error};
        return {WaitResult::Status::Readable, 0};
    }

private:
    const SocketEvent& Next() const { return m_script.events[m_next]; }
    const SocketEvent& Take() {
        m_lastTaken = m_now;
        return m_script.events[m_next++];
    }

    SocketScript m_script;
    SocketRecord& m_record;
    const Clock::time_point& m_now;
    Clock::time_point m_lastTaken;
    std::size_t m_next = 0;
};

// Hands out one scripted socket per Open, in order; beyond the scripts, silent sockets. Broadcast
// listeners play ListenerScripts[address] (silent without one). Time starts at 0 and moves only
// when a wait runs until a socket's next event or its time-out.
class ScriptedSocketFactory : public DatagramSocketFactory {
public:
    using Clock = std::chrono::steady_clock;

    std::unique_ptr<DatagramSocket> Open(int& error) override {
        SocketScript script;
        if (!Scripts.empty()) {
            script = std::move(Scripts.front());
            Scripts.pop_front();
        }
        return Make(std::move(script), Records, error);
    }
    std::unique_ptr<DatagramSocket> OpenBroadcastListener(std::uint32_t broadcastNet, std::uint16_t port,
                                                          int& error) override {
        ListenerAddresses.push_back(broadcastNet);
        auto found = ListenerScripts.find(broadcastNet);
        SocketScript script = found == ListenerScripts.end() ? SocketScript{} : found->second;
        auto socket = Make(std::move(script), ListenerRecords, error);
        if (socket)
            socket->Bind(broadcastNet, port);
        return socket;
    }
    unsigned InterfaceIndex(std::string_view name) const override {
        auto found = InterfaceIndexes.find(std::string(name));
        return found == InterfaceIndexes.end() ? 0 : found->second;
    }
    WaitResult WaitAny(std::span<DatagramSocket* const> sockets, std::span<WaitResult> states,
                       std::chrono::milliseconds timeout, const CancelSignal* cancel) override {
        ++Waits;
        if (cancel && cancel->IsRaised())
            return {WaitResult::Status::Cancelled, 0};
        Clock::time_point due = Clock::time_point::max();
        for (DatagramSocket* socket : sockets)
            due = std::min(due, static_cast<ScriptedSocket*>(socket)->DueAt());
        // An event exactly at the time-out comes too late, as a datagram after a real poll ended.
        if (due >= m_now + timeout) {
            m_now += timeout;
            for (DatagramSocket* socket : sockets)
                static_cast<ScriptedSocket*>(socket)->CountWait();
            return {WaitResult::Status::TimedOut, 0};
        }
        m_now = std::max(m_now, due);
        for (std::size_t i = 0; i < sockets.size(); ++i)
            states[i] = static_cast<ScriptedSocket*>(sockets[i])->State();
        return {WaitResult::Status::Readable, 0};
    }
    Clock::time_point Now() const override { return m_now; }
    std::chrono::milliseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_now.time_since_epoch());
    }

    std::deque<SocketScript> Scripts;
    std::vector<std::unique_ptr<SocketRecord>> Records;
    std::map<std::uint32_t, SocketScript> ListenerScripts;
    std::vector<std::uint32_t> ListenerAddresses; // every listener asked for, in order
    std::vector<std::unique_ptr<SocketRecord>> ListenerRecords;
    std::map<std::string, unsigned> InterfaceIndexes;
    int Waits = 0;

private:
    std::unique_ptr<DatagramSocket> Make(SocketScript script,
                                         std::vector<std::unique_ptr<SocketRecord>>& records, int& error) {
        records.push_back(std::make_unique<SocketRecord>());
        if (script.openError != 0) {
            error = script.openError;
            return nullptr;
        }
        records.back()->opened = true;
        error = 0;
        return std::make_unique<ScriptedSocket>(std::move(script), *records.back(), m_now);
    }

    Clock::time_point m_now{};
};
