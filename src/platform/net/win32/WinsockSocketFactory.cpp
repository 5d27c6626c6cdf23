#include "platform/net/win32/WinsockSocketFactory.h"

#include "platform/net/win32/WinsockUdpSocket.h"

#include <vector>

std::unique_ptr<DatagramSocket> WinsockSocketFactory::Open(int& error) {
    return WinsockUdpSocket::Open(error);
}

WaitResult WinsockSocketFactory::WaitAny(std::span<DatagramSocket* const> sockets, std::span<WaitResult> states,
                                         std::chrono::milliseconds timeout, const CancelSignal* cancel) {
    std::vector<WinsockUdpSocket*> winsock;
    winsock.reserve(sockets.size());
    for (DatagramSocket* socket : sockets)
        winsock.push_back(static_cast<WinsockUdpSocket*>(socket));
    return WinsockUdpSocket::WaitAny(winsock, states, timeout, cancel);
}
