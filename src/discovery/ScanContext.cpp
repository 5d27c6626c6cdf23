#include "discovery/ScanContext.h"

#include <utility>

ScanContext CountingProbes(ScanContext context, std::atomic<int>& probes) {
    context.Diagnostic = [inner = std::move(context.Diagnostic), &probes](std::string_view line) {
        probes.fetch_add(1);
        if (inner)
            inner(line);
    };
    return context;
}
