#pragma once

// Receiving a datagram with the interface it came in on (IP_PKTINFO).

#include <cstddef>
#include <netinet/in.h>
#include <sys/types.h>

// recvmsg of one datagram into buffer with flags: its length as recvmsg gives it (-1 with errno
// set), its sender in from, and the index of the interface it arrived on in interfaceIndex (0
// unless the socket has IP_PKTINFO on).
ssize_t ReceiveDatagram(int fd, void* buffer, std::size_t size, int flags, sockaddr_in& from,
                        unsigned& interfaceIndex);
