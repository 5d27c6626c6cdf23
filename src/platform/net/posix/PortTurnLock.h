#pragma once

// Turns at the discovery port between this user's own passes: the desktop program's background
// scan and a quellmark-scan from a script would otherwise bind the same port at the same moment,
// and one of them would fail. A lock file in a directory of this user (the runtime directory, else
// /run/user/UID, else a file of this user in the temporary directory) is held for a whole pass;
// the place does not depend on the environment a scan starts in, so a scan from cron and the
// desktop program find the same file. Its name carries the network namespace and the port.

#include "platform/net/DatagramSocket.h"

#include <chrono>
#include <cstdint>
#include <memory>

class CancelSignal;

// Waits for the turn at `port`, polling, at most `wait`; a raised cancel signal ends the wait.
// Null when the wait ran out or was cancelled, or when no lock file of this user can be had (a
// file planted by someone else decides nothing): the pass then goes on without a turn.
std::unique_ptr<PortTurn> WaitForPortTurnLock(std::uint16_t port, std::chrono::milliseconds wait,
                                              const CancelSignal* cancel);
