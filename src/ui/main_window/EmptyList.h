#pragma once

// Why the device list is empty, so that the window can say so instead of showing nothing: a pass
// that sent no probe scanned no adapter (none found, none with an IPv4 address, no socket); one
// that sent probes and listed nobody heard no device.

enum class EmptyList {
    NotEmpty,
    NothingScanned,
    NothingAnswered,
};

inline EmptyList EmptyListState(int rowCount, int probesSent) {
    if (rowCount > 0)
        return EmptyList::NotEmpty;
    return probesSent > 0 ? EmptyList::NothingAnswered : EmptyList::NothingScanned;
}
