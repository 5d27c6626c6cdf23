#pragma once

// An IPv4 UDP socket over Winsock 2.2. Not inherited by child processes, broadcast permitted
// (SO_BROADCAST), non-blocking, and deaf to the "port unreachable" answers that Windows otherwise
// turns into a failed receive on a UDP socket (SIO_UDP_CONNRESET off). Receives report a
// datagram's real length, so a datagram longer than the buffer is seen as longer and never taken
// for a shorter one cut to size.
//
// Windows hands a socket bound to an adapter's address the broadcasts that reach that adapter
// too, so a probe socket hears replies sent by broadcast without a listener of its own.

#include "platform/net/DatagramSocket.h"

#include <cstdint>
#include <memory>

class WinsockUdpSocket : public DatagramSocket {
public:
    // A new socket, or null with error set (an errno value, see SocketError.h).
    static std::unique_ptr<WinsockUdpSocket> Open(int& error);
    ~WinsockUdpSocket() override;
    WinsockUdpSocket(const WinsockUdpSocket&) = delete;
    WinsockUdpSocket& operator=(const WinsockUdpSocket&) = delete;

    int Bind(std::uint32_t addressNet, std::uint16_t port) override;
    int SendTo(std::span<const std::uint8_t> bytes, std::uint32_t addressNet, std::uint16_t port) override;
    // Never blocks: wait with WaitAny first (EWOULDBLOCK when nothing is queued).
    ReceiveResult Receive(std::span<std::uint8_t> buffer) override;
    int Close() override;

    // Waits on several sockets at once with select(); a raised cancel signal is looked at in short
    // slices of the wait.
    static WaitResult WaitAny(std::span<WinsockUdpSocket* const> sockets, std::span<WaitResult> states,
                              std::chrono::milliseconds timeout, const CancelSignal* cancel);

    // Like Receive, and tells the sender's address and port (either pointer may be null).
    ReceiveResult ReceiveFrom(std::span<std::uint8_t> buffer, std::uint32_t* fromAddressNet,
                              std::uint16_t* fromPort);
    // The bound local port (host order), 0 when unknown; useful after binding port 0.
    std::uint16_t LocalPort() const;
    using NativeHandle = std::uintptr_t; // a SOCKET
    NativeHandle Native() const { return m_socket; }

private:
    static constexpr NativeHandle kNoSocket = ~NativeHandle{0};
    explicit WinsockUdpSocket(NativeHandle socket) : m_socket(socket) {}
    NativeHandle m_socket = kNoSocket;
};
