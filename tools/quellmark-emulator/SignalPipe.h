#pragma once

// Turns SIGHUP, SIGINT and SIGTERM into bytes on a pipe, so the emulator's poll loop sees them
// like any other input and does its real work outside the signal handler.
class SignalPipe {
public:
    SignalPipe();
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    bool ok() const { return m_readFd >= 0; }
    int readFd() const { return m_readFd; }

    // Everything waiting on the pipe, taken at once. A storm of SIGHUPs asks for one reload: the
    // reload reads the files as they are now, so doing it once per signal would only repeat it.
    struct Pending {
        bool reload = false;
        int stop = 0; // the first SIGINT or SIGTERM, 0 when none came
    };
    Pending TakeSignals();

private:
    int m_readFd = -1;
    int m_writeFd = -1;
};
