#pragma once

// The adapter inventory on Windows: the system's IPv4 adapter list (GetAdaptersInfo), of which
// only the adapters that the registry's network adapter class marks as physical are kept.
//
// Without an explicit list, the adapters are the physical ones in the order of the adapter list.
// An adapter is physical when the class key's subkey whose "NetCfgInstanceId" names the adapter
// has bit 0x4 (NCF_PHYSICAL) in its "Characteristics". The keys are only read, so no
// administrator is needed, and every subkey is looked at, also one behind a gap in the numbering.
//
// With an explicit list (--interface NAME, repeatable) exactly those adapters are taken, in that
// order, with the physical test skipped. A name matches an adapter's name (its GUID in braces),
// its description or its friendly name (the connection's name, "Ethernet"); names that match no
// adapter are left out and reported by MissingInterfaces.
//
// The adapter list and the class key can be replaced, so tests run over a fake list and a class
// key of their own under the current user.

#include "platform/net/AdapterSource.h"

#include <functional>
#include <string>
#include <vector>

// One adapter of the system's list, with its friendly name beside it.
struct ListedAdapter {
    NetAdapter Adapter;        // texts in the ANSI code page, as the adapter list gives them
    std::u16string FriendlyName;
};

class WindowsAdapterSource : public AdapterSource {
public:
    static constexpr const char16_t* kNetworkClassKey =
        u"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

    struct Options {
        // Explicit adapters in the order to probe (ANSI code page texts); empty: every physical one.
        std::vector<std::string> Interfaces;
        // The adapter list in the system's order; empty: GetAdaptersInfo with the friendly names
        // of GetAdaptersAddresses.
        std::function<std::vector<ListedAdapter>()> ListAdapters;
        // The network adapter class key, under the local machine or, for tests, the current user.
        std::u16string ClassKeyPath = kNetworkClassKey;
        bool ClassKeyUnderCurrentUser = false;
    };

    WindowsAdapterSource();
    explicit WindowsAdapterSource(Options options);
    // The machine's real adapters: these names in this order, or every physical one.
    explicit WindowsAdapterSource(std::vector<std::string> interfaces);

    std::vector<NetAdapter> ListAdapters() override;

    // The names of the explicit list that match no adapter here, in list order.
    std::vector<std::string> MissingInterfaces() const;

    // The GUIDs that the class key marks as physical, upper-case.
    std::vector<std::u16string> PhysicalAdapterIds() const;

private:
    Options m_options;
};

// The system's IPv4 adapters, in its order (GetAdaptersInfo), with their friendly names.
std::vector<ListedAdapter> ListSystemAdapters();
