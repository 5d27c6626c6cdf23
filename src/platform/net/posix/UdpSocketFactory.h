#pragma once

// Opens real UdpSockets for a scan pass and waits on them with poll().

#include "platform/net/DatagramSocket.h"

class UdpSocketFactory : public DatagramSocketFactory {
public:
    std::unique_ptr<DatagramSocket> Open(int& error) override;
    // A UdpSocket bound to the broadcast address with SO_REUSEADDR, so that every program that
    // listens there gets its own copy of each broadcast, and IP_PKTINFO for the arrival
    // interface. Binding to a broadcast address of this machine needs no privilege.
    std::unique_ptr<DatagramSocket> OpenBroadcastListener(std::uint32_t broadcastNet, std::uint16_t port,
                                                          int& error) override;
    unsigned InterfaceIndex(std::string_view name) const override;
    // Through a lock file of this user (see PortTurnLock.h).
    std::unique_ptr<PortTurn> WaitForPortTurn(std::uint16_t port, std::chrono::milliseconds wait,
                                              const CancelSignal* cancel) override;
    // Every socket must be one of this factory's.
    WaitResult WaitAny(std::span<DatagramSocket* const> sockets, std::span<WaitResult> states,
                       std::chrono::milliseconds timeout, const CancelSignal* cancel) override;
};
