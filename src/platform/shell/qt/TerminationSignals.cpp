/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the Qt event loop. The signal handler writes the
 * signal number as one byte into a non-blocking pipe, a QSocketNotifier on the read end wakes the
 * loop, and OnReadable drains the pipe and passes on the first number. The handler reaches the
 * pipe only through a global, so it writes to the most recently constructed object. The destructor
 * restores default handling before it closes the pipe.
 */
#include "platform/shell/TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t g_writeFd = -1;

void OnSignal(int number) {
    // Only write(2) here: it is async-signal-safe. errno is restored for the interrupted code.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (g_writeFd >= 0) {
        const ssize_t ignored = ::write(g_writeFd, &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readFd = fds[0];
    m_writeFd = fds[1];
    g_writeFd = m_writeFd;
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { OnReadable(); });

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts, so they do not fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

bool TerminationSignals::IsInstalled() const {
    return m_readFd >= 0;
}

TerminationSignals::~TerminationSignals() {
    for (int number : kSignals)
        ::signal(number, SIG_DFL);
    // Cleared before the pipe closes, so a late signal cannot write into a closed or reused
    // descriptor.
    g_writeFd = -1;
    m_notifier.reset();
    if (m_readFd >= 0)
        ::close(m_readFd);
    if (m_writeFd >= 0)
        ::close(m_writeFd);
}

void TerminationSignals::OnReadable() {
    unsigned char bytes[64];
    int first = 0;
    for (;;) {
        const ssize_t n = ::read(m_readFd, bytes, sizeof bytes);
        // With O_NONBLOCK, an empty pipe makes read fail instead of block, which ends the drain.
        if (n <= 0)
            break;
        if (first == 0)
            first = bytes[0];
    }
    // Several signals in a row ask for the same thing once.
    if (first != 0 && m_onSignal)
        m_onSignal(first);
}
