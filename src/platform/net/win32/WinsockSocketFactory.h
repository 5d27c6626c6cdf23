#pragma once

// Opens WinsockUdpSockets for a scan pass and waits on them with select(). No broadcast
// listeners: Windows delivers the broadcasts that reach an adapter to the socket bound to its
// address.

#include "platform/net/DatagramSocket.h"

class WinsockSocketFactory : public DatagramSocketFactory {
public:
    std::unique_ptr<DatagramSocket> Open(int& error) override;
    // Every socket must be one of this factory's.
    WaitResult WaitAny(std::span<DatagramSocket* const> sockets, std::span<WaitResult> states,
                       std::chrono::milliseconds timeout, const CancelSignal* cancel) override;
};
