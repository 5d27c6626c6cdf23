#pragma once

// A factory's WaitAny hands its sockets to the wait of their own class.

#include "platform/net/DatagramSocket.h"

#include <vector>

template <typename Socket>
WaitResult WaitAnyOf(std::span<DatagramSocket* const> sockets, std::span<WaitResult> states,
                     std::chrono::milliseconds timeout, const CancelSignal* cancel) {
    std::vector<Socket*> own;
    own.reserve(sockets.size());
    for (DatagramSocket* socket : sockets)
        own.push_back(static_cast<Socket*>(socket));
    return Socket::WaitAny(own, states, timeout, cancel);
}
