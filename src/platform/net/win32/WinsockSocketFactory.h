#pragma once

// Opens WinsockUdpSockets for a scan pass and waits on them with select(). No broadcast
// listeners: Windows delivers the broadcasts that reach an adapter to the socket bound to its
// address. Passes take turns at the port through a named mutex (see PortTurnMutex.h).

#include "platform/net/DatagramSocket.h"

class WinsockSocketFactory : public DatagramSocketFactory {
public:
    std::unique_ptr<DatagramSocket> Open(int& error) override;
    std::unique_ptr<PortTurn> WaitForPortTurn(std::uint16_t port, std::chrono::milliseconds wait,
                                              const CancelSignal* cancel) override;
    // Every socket must be one of this factory's.
    WaitResult WaitAny(std::span<DatagramSocket* const> sockets, std::span<WaitResult> states,
                       std::chrono::milliseconds timeout, const CancelSignal* cancel) override;
};
