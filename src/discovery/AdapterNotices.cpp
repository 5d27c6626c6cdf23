#include "discovery/AdapterNotices.h"

std::string NoIpv4AddressNotice(std::string_view interfaceName) {
    return std::string(interfaceName) + ": skipped, it has no IPv4 address";
}

std::vector<std::string> AdaptersWithoutIpv4(const std::vector<NetAdapter>& adapters) {
    std::vector<std::string> names;
    for (const NetAdapter& adapter : adapters) {
        if (adapter.Addresses.empty() || adapter.Addresses.front().Address == "0.0.0.0")
            names.push_back(adapter.Name);
    }
    return names;
}
