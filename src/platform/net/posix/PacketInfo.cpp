/*
 * Receives one datagram with recvmsg, filling in the sender and scanning its control messages for
 * IP_PKTINFO to learn the arrival interface.
 */
#include "platform/net/posix/PacketInfo.h"

#include <cstring>
#include <sys/socket.h>

ssize_t ReceiveDatagram(int fd, void* buffer, std::size_t size, int flags, sockaddr_in& from,
                        unsigned& interfaceIndex) {
    iovec data{buffer, size};
    // Room for exactly one in_pktinfo message, aligned as a cmsghdr for the CMSG macros.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // Set before recvmsg, so a failure or absent IP_PKTINFO leaves 0.
    interfaceIndex = 0;
    const ssize_t length = recvmsg(fd, &message, flags);
    if (length < 0)
        return length;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_PKTINFO)
            continue;
        in_pktinfo info{};
        // memcpy, as CMSG_DATA need not be aligned for in_pktinfo.
        std::memcpy(&info, CMSG_DATA(header), sizeof info);
        interfaceIndex = static_cast<unsigned>(info.ipi_ifindex);
    }
    return length;
}
