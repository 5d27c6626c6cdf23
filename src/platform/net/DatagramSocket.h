#pragma once

// The UDP operations a scan pass needs, behind an interface so that a test can script what the
// network does (datagrams, time, errors) without a real socket. Addresses are network-order
// values (see Ipv4Text.h); ports are host order. Errors are errno values, 0 for success.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class CancelSignal;

// A pass's turn at the local port; given back when destroyed.
class PortTurn {
public:
    virtual ~PortTurn() = default;
};

struct WaitResult {
    enum class Status { Readable, TimedOut, Failed, Cancelled };
    Status status = Status::TimedOut;
    int error = 0; // with Failed
};

struct ReceiveResult {
    // The datagram's real length, also when it was longer than the buffer (then only the
    // buffer's size was copied). -1 when the receive failed.
    std::ptrdiff_t length = -1;
    int error = 0;
    // The interface the datagram arrived on, on a broadcast listener; 0 when unknown.
    unsigned interfaceIndex = 0;
    // The sender's IPv4 address, network order; 0 when unknown.
    std::uint32_t sourceNet = 0;
};

class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;

    virtual int Bind(std::uint32_t addressNet, std::uint16_t port) = 0;
    virtual int SendTo(std::span<const std::uint8_t> bytes, std::uint32_t addressNet, std::uint16_t port) = 0;
    // Takes one queued datagram; never blocks (EAGAIN when nothing is queued).
    virtual ReceiveResult Receive(std::span<std::uint8_t> buffer) = 0;
    // Closes the socket; later calls fail. The destructor closes a socket not closed yet.
    virtual int Close() = 0;
};

// Makes broadcast-capable IPv4 datagram sockets, waits on several of them at once and keeps the
// time that a pass's waits are measured in.
class DatagramSocketFactory {
public:
    virtual ~DatagramSocketFactory() = default;
    // A new socket, or null with error set.
    virtual std::unique_ptr<DatagramSocket> Open(int& error) = 0;

    // A socket that hears the datagrams sent to broadcastNet (a subnet's directed broadcast or
    // 255.255.255.255) at port, and tells each one's arrival interface. Other programs may listen
    // there too. Null with error set when it cannot be made; null with error 0 when this network
    // has no such thing.
    virtual std::unique_ptr<DatagramSocket> OpenBroadcastListener(std::uint32_t broadcastNet,
                                                                  std::uint16_t port, int& error) {
        (void)broadcastNet;
        (void)port;
        error = 0;
        return nullptr;
    }

    // The index of the named interface, as ReceiveResult::interfaceIndex tells it; 0 when unknown.
    virtual unsigned InterfaceIndex(std::string_view name) const {
        (void)name;
        return 0;
    }

    // Waits until at least one of the sockets can be read (or has failed), at most timeout; a
    // raised cancel signal (may be null) ends the wait at once with Cancelled. The result is
    // Readable when some socket is ready, with each socket's own state in states (Readable,
    // Failed with its error, or TimedOut for "nothing yet"); Failed when the wait itself failed.
    virtual WaitResult WaitAny(std::span<DatagramSocket* const> sockets, std::span<WaitResult> states,
                               std::chrono::milliseconds timeout, const CancelSignal* cancel) = 0;

    // Waits until no other pass of ours uses the local port, at most `wait` (a raised cancel signal
    // ends the wait at once), and holds the turn until the result is destroyed. Null when passes
    // need no turns here, or when the wait ran out: the pass then goes on regardless.
    virtual std::unique_ptr<PortTurn> WaitForPortTurn(std::uint16_t port, std::chrono::milliseconds wait,
                                                      const CancelSignal* cancel) {
        (void)port;
        (void)wait;
        (void)cancel;
        return nullptr;
    }

    // The clock that the waits' time-outs run on.
    virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }
};
