/*
 * A cancel flag that, when built with a descriptor, also keeps a nonblocking eventfd whose counter
 * turns nonzero, and so readable, on Raise and back to zero on Reset.
 */
#include "platform/net/CancelSignal.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

CancelSignal::CancelSignal(bool makeDescriptor)
    : m_eventFd(makeDescriptor ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1) {}

CancelSignal::~CancelSignal() {
    if (m_eventFd >= 0)
        close(m_eventFd);
}

void CancelSignal::Raise() {
    m_raised = true;
    if (m_eventFd < 0)
        return;
    const std::uint64_t one = 1;
    // Only fails when the counter would overflow, which leaves it raised anyway.
    [[maybe_unused]] const ssize_t written = write(m_eventFd, &one, sizeof one);
}

void CancelSignal::Reset() {
    m_raised = false;
    if (m_eventFd < 0)
        return;
    std::uint64_t value = 0;
    // One read zeroes the whole counter; an already empty counter makes the nonblocking read fail
    // instead of block.
    [[maybe_unused]] const ssize_t got = read(m_eventFd, &value, sizeof value);
}

bool CancelSignal::IsRaised() const {
    return m_raised;
}
