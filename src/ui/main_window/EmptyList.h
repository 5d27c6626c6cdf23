#pragma once

// Why the device list is empty, so that the window can say so instead of showing nothing: a pass
// that sent no probe scanned no adapter (none found, none with an IPv4 address, no socket, or our
// port held by another program); one that sent probes and listed nobody heard no device.

#include "discovery/ScanContext.h"

enum class EmptyList {
    NotEmpty,
    NothingScanned,
    PortInUse,
    NothingAnswered,
};

inline EmptyList EmptyListState(int rowCount, const PassCounts& pass) {
    if (rowCount > 0)
        return EmptyList::NotEmpty;
    if (pass.Probes > 0)
        return EmptyList::NothingAnswered;
    return pass.PortInUse ? EmptyList::PortInUse : EmptyList::NothingScanned;
}
