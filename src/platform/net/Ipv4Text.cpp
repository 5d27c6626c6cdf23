/*
 * Formats a network-order IPv4 address as dotted decimal.
 */
#include "platform/net/Ipv4Text.h"

std::string FormatIpv4(std::uint32_t addressNet) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&addressNet);
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text += '.';
        text += std::to_string(bytes[i]);
    }
    return text;
}
