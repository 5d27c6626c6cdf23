#pragma once

// IP_PKTINFO, read from a received datagram's control messages: which interface it came in on.

#include <sys/socket.h>

// The arrival interface's index told by recvmsg's control messages; 0 when none tells it (the
// socket has IP_PKTINFO off).
unsigned ArrivalInterface(msghdr& message);
