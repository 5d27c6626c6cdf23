/*
 * Parses dotted IPv4 text with inet_addr, after making sure Winsock is started.
 */
#include "platform/net/Ipv4Text.h"

#include "platform/net/win32/WinsockSession.h"

#include <winsock2.h>

std::uint32_t InetAddr(const char* text) {
    WinsockSession::Start();
    return static_cast<std::uint32_t>(inet_addr(text));
}
