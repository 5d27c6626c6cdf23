#pragma once

// Winsock must be started once per process before any socket is made.

class WinsockSession {
public:
    // Starts Winsock 2.2 on the first call; 0 when it runs, else the errno value of why not. The
    // session ends when the process does.
    static int Start();
};
