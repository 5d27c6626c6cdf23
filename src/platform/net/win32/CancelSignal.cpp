#include "platform/net/CancelSignal.h"

// Winsock's select() waits on sockets only: a wait looks at the flag in short slices instead of
// watching a descriptor.
CancelSignal::CancelSignal(bool /*makeDescriptor*/) {}

CancelSignal::~CancelSignal() = default;

void CancelSignal::Raise() {
    m_raised = true;
}

void CancelSignal::Reset() {
    m_raised = false;
}

bool CancelSignal::IsRaised() const {
    return m_raised;
}
