#include "platform/shell/OpenFileLimit.h"

namespace {

// Windows has no per-process limit to raise: a process may hold about 16 million kernel handles.
constexpr unsigned long kHandlesPerProcess = 1UL << 24;

} // namespace

unsigned long RaiseOpenFileLimit() {
    return kHandlesPerProcess;
}
