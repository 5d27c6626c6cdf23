/*
 * Parses dotted text with inet_addr, keeping network byte order.
 */
#include "platform/net/Ipv4Text.h"

#include <arpa/inet.h>

std::uint32_t InetAddr(const char* text) {
    return static_cast<std::uint32_t>(inet_addr(text));
}
