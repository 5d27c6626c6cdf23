/*
 * Reads a datagram's arrival interface from the IP_PKTINFO control message of a received msghdr.
 */
#include "platform/net/PacketInfo.h"

#include <cstring>
#include <netinet/in.h>

unsigned ArrivalInterface(msghdr& message) {
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_PKTINFO)
            continue;
        in_pktinfo info{};
        // The data is copied because CMSG_DATA need not be aligned for in_pktinfo.
        std::memcpy(&info, CMSG_DATA(header), sizeof info);
        return static_cast<unsigned>(info.ipi_ifindex);
    }
    // 0 when no IP_PKTINFO message arrived.
    return 0;
}
