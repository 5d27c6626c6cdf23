#pragma once

// Socket errors are errno values on every backend: Winsock's own codes are translated to their
// errno counterparts (EWOULDBLOCK, EADDRNOTAVAIL, EADDRINUSE, ...) where one exists, so the pass
// tells them apart the same way everywhere.

#include <string>

// The system's text for a socket error.
std::string SocketErrorText(int error);
