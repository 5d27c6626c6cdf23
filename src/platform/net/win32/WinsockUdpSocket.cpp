/*
 * Wraps one Winsock IPv4 UDP socket whose handle the object owns. Open starts the process-wide
 * session, then creates and configures the socket, and Bind, SendTo and LocalPort act on that
 * handle. WaitAny polls several sockets with select, in slices when a cancel signal is given, and
 * writes each socket's state into the caller's array. ReceiveFrom then reads one whole datagram
 * into a per-thread buffer and copies what fits. Close clears the handle first, so later Close or
 * WaitAny calls report EBADF.
 */
#include "platform/net/win32/WinsockUdpSocket.h"

#include "platform/net/CancelSignal.h"
#include "platform/net/win32/WinsockError.h"
#include "platform/net/win32/WinsockSession.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <winsock2.h>
#include <mswsock.h>
#include <ws2tcpip.h>

namespace {

// Only the port is converted to network order; the address must already be in network order.
sockaddr_in MakeAddress(std::uint32_t addressNet, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = addressNet;
    address.sin_port = htons(port);
    return address;
}

// The wait is cut into slices of this length, so that a raised cancel signal ends it soon.
constexpr std::chrono::milliseconds kCancelPollSlice{20};

// Large enough for any UDP datagram: Winsock cannot tell the real length of a datagram it had to
// cut, so every datagram is taken whole and then copied to the caller's buffer.
constexpr std::size_t kLargestDatagram = 65536;

SOCKET AsSocket(std::uintptr_t handle) {
    return static_cast<SOCKET>(handle);
}

} // namespace

std::unique_ptr<WinsockUdpSocket> WinsockUdpSocket::Open(int& error) {
    if (const int startup = WinsockSession::Start(); startup != 0) {
        error = startup;
        return nullptr;
    }
    // The session must be started before this call, or Winsock refuses to create the socket.
    const SOCKET s = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        error = LastSocketError();
        return nullptr;
    }
    // From here on the unique_ptr owns the socket, so every early return below closes it through
    // the destructor.
    std::unique_ptr<WinsockUdpSocket> socket(new WinsockUdpSocket(static_cast<NativeHandle>(s)));
    const BOOL on = TRUE;
    u_long nonBlocking = 1;
    BOOL reportUnreachable = FALSE;
    DWORD returned = 0;
    // Broadcast and non-blocking mode are both required; if either setting fails, error is set and
    // the half-configured socket is closed on return.
    if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
        ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        error = LastSocketError();
        return nullptr;
    }
    // Not every stack knows it; a socket without it still works, only a failed receive is then
    // possible after a probe that nobody listened to.
    WSAIoctl(s, SIO_UDP_CONNRESET, &reportUnreachable, sizeof reportUnreachable, nullptr, 0, &returned, nullptr,
             nullptr);
    error = 0;
    return socket;
}

WinsockUdpSocket::~WinsockUdpSocket() {
    Close();
}

int WinsockUdpSocket::Bind(std::uint32_t addressNet, std::uint16_t port) {
    const sockaddr_in address = MakeAddress(addressNet, port);
    if (bind(AsSocket(m_socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return LastSocketError();
    return 0;
}

int WinsockUdpSocket::SendTo(std::span<const std::uint8_t> bytes, std::uint32_t addressNet, std::uint16_t port) {
    const sockaddr_in address = MakeAddress(addressNet, port);
    const int sent = sendto(AsSocket(m_socket), reinterpret_cast<const char*>(bytes.data()),
                            static_cast<int>(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&address),
                            sizeof address);
    if (sent == SOCKET_ERROR)
        return LastSocketError();
    return 0;
}

WaitResult WinsockUdpSocket::WaitAny(std::span<WinsockUdpSocket* const> sockets, std::span<WaitResult> states,
                                     std::chrono::milliseconds timeout, const CancelSignal* cancel) {
    // A closed socket waits as nothing at all: it has failed, whatever else is pending.
    bool closed = false;
    // Every state starts as TimedOut, or as Failed with EBADF for a closed socket; select later
    // overwrites only the sockets it reports.
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        const bool isClosed = sockets[i]->m_socket == kNoSocket;
        states[i] = {isClosed ? WaitResult::Status::Failed : WaitResult::Status::TimedOut, isClosed ? EBADF : 0};
        closed = closed || isClosed;
    }
    // Returns at once as Readable overall, so the caller scans the states and finds the failure
    // without waiting.
    if (closed)
        return {WaitResult::Status::Readable, 0};
    // An fd_set holds at most FD_SETSIZE sockets, so a larger set is refused before any wait.
    if (sockets.size() > FD_SETSIZE)
        return {WaitResult::Status::Failed, EINVAL};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (cancel && cancel->IsRaised())
            return {WaitResult::Status::Cancelled, 0};
        // Rounded up, so 0.4 ms left waits 1 ms. A deadline passed by 0.3 ms still gives 0 and one
        // last zero-timeout poll; only a negative value ends the wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return {WaitResult::Status::TimedOut, 0};
        // With a cancel signal, 75 ms left is waited as slices of about 20, 20, 20 and 15 ms, with
        // the signal checked between them.
        const auto slice = cancel ? std::min(left, kCancelPollSlice) : left;
        fd_set readable;
        fd_set failed;
        FD_ZERO(&readable);
        FD_ZERO(&failed);
        for (const WinsockUdpSocket* socket : sockets) {
            FD_SET(AsSocket(socket->m_socket), &readable);
            FD_SET(AsSocket(socket->m_socket), &failed);
        }
        // For example, 1500 ms becomes 1 s and 500000 µs.
        timeval wait{};
        wait.tv_sec = static_cast<long>(slice.count() / 1000);
        wait.tv_usec = static_cast<long>((slice.count() % 1000) * 1000);
        // The first argument is ignored by Winsock.
        const int ready = select(0, &readable, nullptr, &failed, &wait);
        if (ready == SOCKET_ERROR) {
            const int error = LastSocketError();
            // An interrupted select is retried, with the remaining time recomputed.
            if (error == EINTR)
                continue;
            return {WaitResult::Status::Failed, error};
        }
        bool any = false;
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            const SOCKET s = AsSocket(sockets[i]->m_socket);
            if (FD_ISSET(s, &readable)) {
                states[i] = {WaitResult::Status::Readable, 0};
            } else if (FD_ISSET(s, &failed)) {
                int error = 0;
                int length = sizeof error;
                // SO_ERROR gives the pending Winsock error; when it reads zero, the failure is
                // still reported, as EIO.
                getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
                states[i] = {WaitResult::Status::Failed, error ? ErrnoFromWinsock(error) : EIO};
            } else {
                continue;
            }
            any = true;
        }
        // Nothing ready means the slice ran out, so the loop checks cancel and the deadline again.
        if (any)
            return {WaitResult::Status::Readable, 0};
    }
}

ReceiveResult WinsockUdpSocket::Receive(std::span<std::uint8_t> buffer) {
    return ReceiveFrom(buffer, nullptr, nullptr);
}

ReceiveResult WinsockUdpSocket::ReceiveFrom(std::span<std::uint8_t> buffer, std::uint32_t* fromAddressNet,
                                            std::uint16_t* fromPort) {
    // Allocated once per thread, so receives on different threads never share the buffer.
    thread_local std::vector<char> whole(kLargestDatagram);
    sockaddr_in from{};
    int fromLength = sizeof from;
    const int length = recvfrom(AsSocket(m_socket), whole.data(), static_cast<int>(whole.size()), 0,
                                reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length == SOCKET_ERROR)
        return {-1, LastSocketError(), 0};
    // Copies only what fits: a 1000-byte datagram read into a 512-byte buffer copies 512 bytes but
    // still reports length 1000.
    std::memcpy(buffer.data(), whole.data(), std::min(buffer.size(), static_cast<std::size_t>(length)));
    if (fromAddressNet)
        *fromAddressNet = from.sin_addr.s_addr;
    if (fromPort)
        *fromPort = ntohs(from.sin_port);
    return {length, 0, 0, from.sin_addr.s_addr};
}

int WinsockUdpSocket::Close() {
    if (m_socket == kNoSocket)
        return EBADF;
    const SOCKET s = AsSocket(m_socket);
    // The handle is cleared before closesocket, so even a failed close leaves the object closed.
    m_socket = kNoSocket;
    if (closesocket(s) != 0)
        return LastSocketError();
    return 0;
}

std::uint16_t WinsockUdpSocket::LocalPort() const {
    sockaddr_in address{};
    int length = sizeof address;
    // getsockname fails on a closed or unbound socket, which yields 0.
    if (getsockname(AsSocket(m_socket), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}
