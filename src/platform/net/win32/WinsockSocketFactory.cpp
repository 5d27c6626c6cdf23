/*
 * Forwards each factory call to the Winsock pieces: sockets come from WinsockUdpSocket::Open, port
 * turns from the named-mutex wait, and multi-socket waits go to WinsockUdpSocket::WaitAny.
 */
#include "platform/net/win32/WinsockSocketFactory.h"

#include "platform/net/SocketWait.h"
#include "platform/net/win32/PortTurnMutex.h"
#include "platform/net/win32/WinsockUdpSocket.h"


std::unique_ptr<DatagramSocket> WinsockSocketFactory::Open(int& error) {
    return WinsockUdpSocket::Open(error);
}

std::unique_ptr<PortTurn> WinsockSocketFactory::WaitForPortTurn(std::uint16_t port, std::chrono::milliseconds wait,
                                                                const CancelSignal* cancel) {
    return WaitForPortTurnMutex(port, wait, cancel);
}

WaitResult WinsockSocketFactory::WaitAny(std::span<DatagramSocket* const> sockets, std::span<WaitResult> states,
                                         std::chrono::milliseconds timeout, const CancelSignal* cancel) {
    // WaitAnyOf is instantiated for WinsockUdpSocket, which is why every socket passed here must
    // come from this factory.
    return WaitAnyOf<WinsockUdpSocket>(sockets, states, timeout, cancel);
}
