#pragma once

// Turns at the discovery port between this user's own passes on Windows: a named mutex in the
// user's session ("Local\"), held for a whole pass, so that the desktop program's rescan and a
// quellmark-scan from a script never bind the port at the same moment. Other sessions have
// mutexes of their own, and nobody outside the session can make or hold this one.

#include "platform/net/DatagramSocket.h"

#include <chrono>
#include <cstdint>
#include <memory>

class CancelSignal;

// Waits for the turn at `port`, at most `wait`, looking at the cancel signal in short slices.
// Null when the wait ran out or was cancelled, or when the mutex cannot be had: the pass then goes
// on without a turn. The turn must be given back (destroyed) on the thread that took it.
std::unique_ptr<PortTurn> WaitForPortTurnMutex(std::uint16_t port, std::chrono::milliseconds wait,
                                               const CancelSignal* cancel);
