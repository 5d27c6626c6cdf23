#pragma once

// What the programs say about adapters they cannot scan, worded once for both: quellmark-scan
// reports it from a pass, the desktop program at start for the interfaces it was told to use.

#include "platform/net/NetAdapter.h"

#include <string>
#include <string_view>
#include <vector>

// "NAME: skipped, it has no IPv4 address".
std::string NoIpv4AddressNotice(std::string_view interfaceName);

// The adapters among `adapters` that have no IPv4 address (their only address is 0.0.0.0), by name.
std::vector<std::string> AdaptersWithoutIpv4(const std::vector<NetAdapter>& adapters);
