/*
 * Wraps both callbacks so that each diagnostic line adds one probe to the tally and a port
 * conflict sets its flag; any earlier callback still runs afterwards.
 */
#include "discovery/ScanContext.h"

#include <utility>

ScanContext Tallying(ScanContext context, PassTally& tally) {
    context.Diagnostic = [inner = std::move(context.Diagnostic), &tally](std::string_view line) {
        tally.Probes.fetch_add(1);
        if (inner)
            inner(line);
    };
    context.PortInUse = [inner = std::move(context.PortInUse), &tally] {
        tally.PortInUse = true;
        if (inner)
            inner();
    };
    return context;
}
