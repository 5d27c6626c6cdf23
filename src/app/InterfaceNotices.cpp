/*
 * Reads the source's adapters and writes one "quellmark:" line to `out` for each that has no IPv4
 * address; writes nothing when no interface was named.
 */
#include "app/InterfaceNotices.h"

#include "discovery/AdapterNotices.h"
#include "platform/net/AdapterSource.h"

void ReportInterfacesWithoutIpv4(AdapterSource& source, const std::vector<std::string>& named,
                                 std::FILE* out) {
    if (named.empty())
        return;
    for (const std::string& name : AdaptersWithoutIpv4(source.ListAdapters()))
        std::fprintf(out, "quellmark: %s\n", NoIpv4AddressNotice(name).c_str());
}
