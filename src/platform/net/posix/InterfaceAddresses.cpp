/*
 * Walks getifaddrs' list once, keeping each named IPv4 entry as one record with dotted address and
 * mask; entries without an address or of another family are skipped.
 */
#include "platform/net/posix/InterfaceAddresses.h"

#include "platform/net/Ipv4Text.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

std::vector<InterfaceAddressRecord> ListInterfaceAddresses() {
    std::vector<InterfaceAddressRecord> records;
    ifaddrs* list = nullptr;
    // A failing getifaddrs yields an empty list rather than an error.
    if (getifaddrs(&list) != 0)
        return records;
    for (const ifaddrs* item = list; item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET || !item->ifa_name)
            continue;
        InterfaceAddressRecord record;
        // An IPv4 address with a label comes named "eth0:1"; it belongs to eth0.
        record.InterfaceName = item->ifa_name;
        const auto colon = record.InterfaceName.find(':');
        if (colon != std::string::npos)
            record.InterfaceName.resize(colon);
        record.Address = FormatIpv4(reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr.s_addr);
        // An entry without a netmask gets the mask 0.0.0.0.
        const std::uint32_t mask =
            item->ifa_netmask ? reinterpret_cast<const sockaddr_in*>(item->ifa_netmask)->sin_addr.s_addr : 0;
        record.Mask = FormatIpv4(mask);
        records.push_back(std::move(record));
    }
    // The records hold their own strings, so freeing the list leaves them intact.
    freeifaddrs(list);
    return records;
}
