#pragma once

// Real sockets of the system's backend, on 127.0.0.1 only, with ports the system picks.

#include "platform/net/Ipv4Text.h"
#include "platform/net/SystemNetwork.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <span>

inline const std::uint32_t kLoopback = Ipv4FromBytes(127, 0, 0, 1);

// A wait on one socket: the state of that socket, or why the wait ended without one.
inline WaitResult WaitReadable(SystemUdpSocket& socket, std::chrono::milliseconds timeout,
                               const CancelSignal* cancel) {
    SystemUdpSocket* sockets[] = {&socket};
    WaitResult state;
    const WaitResult result = SystemUdpSocket::WaitAny(sockets, std::span(&state, 1), timeout, cancel);
    return result.status == WaitResult::Status::Readable ? state : result;
}

inline std::unique_ptr<SystemUdpSocket> BoundSocket() {
    int error = 0;
    auto socket = SystemUdpSocket::Open(error);
    EXPECT_TRUE(socket) << error;
    if (socket) {
        EXPECT_EQ(socket->Bind(kLoopback, 0), 0);
    }
    return socket;
}
