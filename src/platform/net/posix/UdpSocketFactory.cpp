/*
 * Supplies the POSIX side of the datagram socket factory by forwarding each call to UdpSocket or
 * to the port-turn lock, so callers above it deal only in DatagramSocket.
 */
#include "platform/net/posix/UdpSocketFactory.h"

#include "platform/net/SocketWait.h"
#include "platform/net/posix/PortTurnLock.h"
#include "platform/net/posix/UdpSocket.h"

#include <net/if.h>
#include <string>

std::unique_ptr<DatagramSocket> UdpSocketFactory::Open(int& error) {
    return UdpSocket::Open(error);
}

std::unique_ptr<DatagramSocket> UdpSocketFactory::OpenBroadcastListener(std::uint32_t broadcastNet,
                                                                        std::uint16_t port, int& error) {
    auto socket = UdpSocket::Open(error);
    if (!socket)
        return nullptr;
    // SO_REUSEADDR must be set before Bind to take effect. On any failure, error keeps that step's
    // errno, and the socket is closed when the pointer goes out of scope.
    if ((error = socket->SetReuseAddress(true)) != 0 || (error = socket->ReportArrivalInterface()) != 0 ||
        (error = socket->Bind(broadcastNet, port)) != 0)
        return nullptr;
    return socket;
}

unsigned UdpSocketFactory::InterfaceIndex(std::string_view name) const {
    // The copy supplies the terminating NUL that a string_view lacks; an unknown name gives 0.
    return if_nametoindex(std::string(name).c_str());
}

std::unique_ptr<PortTurn> UdpSocketFactory::WaitForPortTurn(std::uint16_t port, std::chrono::milliseconds wait,
                                                           const CancelSignal* cancel) {
    return WaitForPortTurnLock(port, wait, cancel);
}

WaitResult UdpSocketFactory::WaitAny(std::span<DatagramSocket* const> sockets, std::span<WaitResult> states,
                                     std::chrono::milliseconds timeout, const CancelSignal* cancel) {
    return WaitAnyOf<UdpSocket>(sockets, states, timeout, cancel);
}
