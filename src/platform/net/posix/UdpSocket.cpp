/*
 * Wraps a POSIX IPv4 datagram descriptor and reports every outcome as 0 or an errno value instead
 * of throwing. Open creates the descriptor, and Bind and SendTo take an address already in network
 * order with a port in host order. WaitAny blocks in poll() over several sockets and an optional
 * cancel descriptor, after which Receive or ReceiveFrom reads one queued datagram without
 * blocking. The descriptor is the only state; Close sets it to -1, and WaitAny then reports that
 * socket as failed with EBADF.
 */
#include "platform/net/posix/UdpSocket.h"

#include "platform/net/CancelSignal.h"
#include "platform/net/posix/PacketInfo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The address is stored as given, so it must already be in network byte order; only the port is
// converted.
sockaddr_in MakeAddress(std::uint32_t addressNet, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = addressNet;
    address.sin_port = htons(port);
    return address;
}

// Without a cancel descriptor the wait is cut into slices, so a raised signal still ends it soon.
constexpr std::chrono::milliseconds kCancelPollSlice{20};

} // namespace

std::unique_ptr<UdpSocket> UdpSocket::Open(int& error) {
    // SOCK_CLOEXEC keeps the descriptor out of programs this process starts.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        error = errno;
        // No object owns the descriptor yet, so it is closed here by hand.
        close(fd);
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<UdpSocket>(new UdpSocket(fd));
}

UdpSocket::~UdpSocket() {
    Close();
}

int UdpSocket::Bind(std::uint32_t addressNet, std::uint16_t port) {
    const sockaddr_in address = MakeAddress(addressNet, port);
    if (bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return errno;
    return 0;
}

int UdpSocket::SendTo(std::span<const std::uint8_t> bytes, std::uint32_t addressNet, std::uint16_t port) {
    const sockaddr_in address = MakeAddress(addressNet, port);
    // MSG_NOSIGNAL keeps a send from raising SIGPIPE; the failure comes back as errno instead.
    const ssize_t sent = sendto(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent < 0)
        return errno;
    return 0;
}

WaitResult UdpSocket::WaitAny(std::span<UdpSocket* const> sockets, std::span<WaitResult> states,
                              std::chrono::milliseconds timeout, const CancelSignal* cancel) {
    // A cancel descriptor is polled as the last entry beside the sockets; a signal without one
    // makes the wait sliced, reading the flag between slices.
    const int cancelFd = cancel ? cancel->PollDescriptor() : -1;
    const bool sliced = cancel && cancelFd < 0;
    std::vector<pollfd> fds;
    fds.reserve(sockets.size() + 1);
    for (const UdpSocket* socket : sockets)
        fds.push_back({socket->m_fd, POLLIN, 0});
    if (cancelFd >= 0)
        fds.push_back({cancelFd, POLLIN, 0});
    // A closed socket polls as nothing at all: it has failed, whatever else is pending.
    bool closed = false;
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        const bool isClosed = sockets[i]->m_fd < 0;
        states[i] = {isClosed ? WaitResult::Status::Failed : WaitResult::Status::TimedOut,
                     isClosed ? EBADF : 0};
        closed = closed || isClosed;
    }
    // No wait happens here: the overall Readable means "look at states", as on the normal path
    // where a failed socket also counts.
    if (closed)
        return {WaitResult::Status::Readable, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (cancel && cancel->IsRaised())
            return {WaitResult::Status::Cancelled, 0};
        // Rounding up keeps a remainder below 1 ms from reading as expired, so with a timeout of 0
        // poll still runs at least once without blocking.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return {WaitResult::Status::TimedOut, 0};
        // Example: with 75 ms left, a sliced wait polls for 20 ms, then the loop checks the signal
        // and the deadline again.
        const auto slice = sliced ? std::min(left, kCancelPollSlice) : left;
        for (pollfd& fd : fds)
            fd.revents = 0;
        const int ready = poll(fds.data(), fds.size(), static_cast<int>(slice.count()));
        if (ready < 0) {
            // An interrupted poll restarts against the same deadline, so the total wait does not
            // grow.
            if (errno == EINTR)
                continue;
            return {WaitResult::Status::Failed, errno};
        }
        // Cancellation wins over sockets that became readable in the same poll.
        if (cancelFd >= 0 && (fds.back().revents & POLLIN))
            return {WaitResult::Status::Cancelled, 0};
        bool any = false;
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            const short events = fds[i].revents;
            if (events & POLLIN) {
                states[i] = {WaitResult::Status::Readable, 0};
            } else if (events & (POLLERR | POLLNVAL)) {
                // POLLNVAL means the descriptor was not open, so it maps to EBADF; any other error
                // is reported as EIO.
                states[i] = {WaitResult::Status::Failed, (events & POLLNVAL) ? EBADF : EIO};
            } else {
                states[i] = {WaitResult::Status::TimedOut, 0};
                continue;
            }
            any = true;
        }
        if (any)
            return {WaitResult::Status::Readable, 0};
        // A sliced wait ends only through the deadline check above, after the signal has been
        // looked at again.
        if (ready == 0 && !sliced)
            return {WaitResult::Status::TimedOut, 0};
    }
}

ReceiveResult UdpSocket::Receive(std::span<std::uint8_t> buffer) {
    return ReceiveFrom(buffer, nullptr, nullptr);
}

ReceiveResult UdpSocket::ReceiveFrom(std::span<std::uint8_t> buffer, std::uint32_t* fromAddressNet,
                                     std::uint16_t* fromPort) {
    sockaddr_in from{};
    unsigned interfaceIndex = 0;
    // MSG_TRUNC makes a datagram socket return the datagram's real length, not what was copied.
    const ssize_t length =
        ReceiveDatagram(m_fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT, from, interfaceIndex);
    if (length < 0)
        return {-1, errno, 0};
    // A length above buffer.size() means the datagram was cut. interfaceIndex starts at 0, so it
    // reads 0 when no arrival interface was reported.
    const ReceiveResult result{static_cast<std::ptrdiff_t>(length), 0, interfaceIndex, from.sin_addr.s_addr};
    if (fromAddressNet)
        *fromAddressNet = from.sin_addr.s_addr;
    if (fromPort)
        *fromPort = ntohs(from.sin_port);
    return result;
}

int UdpSocket::Close() {
    if (m_fd < 0)
        return EBADF;
    // The member is cleared before close(), so a second Close or the destructor returns EBADF
    // instead of closing a number that may by then belong to another descriptor.
    const int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0)
        return errno;
    return 0;
}

int UdpSocket::SetReuseAddress(bool on) {
    const int value = on ? 1 : 0;
    if (setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) != 0)
        return errno;
    return 0;
}

int UdpSocket::ReportArrivalInterface() {
    const int on = 1;
    if (setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0)
        return errno;
    return 0;
}

std::uint16_t UdpSocket::LocalPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // On failure it returns 0, the same value an unbound socket reports.
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}
