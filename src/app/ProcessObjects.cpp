#include "app/ProcessObjects.h"

#include <cstdio>

namespace {

ProcessObjects* g_objects = nullptr;

} // namespace

ProcessObjects::ProcessObjects(std::vector<std::string> interfaces)
    : Source(std::move(interfaces)) {}

ScanContext ProcessObjects::MakeScanContext() {
    ScanContext context(Adapters, Devices, Source, Sockets);
    // Said each time, beside what the window's empty list says: the journal keeps it for whoever
    // looks for the program that holds the port.
    context.PortInUse = [] {
        std::fprintf(stderr, "quellmark: port %u is in use by another program\n", unsigned{kProbeLocalPort});
        std::fflush(stderr);
    };
    // One line per probe, only on request: a windowed program's stderr ends up in the journal,
    // which a line every minute would fill. Written whole, so lines of the worker and the
    // start-up pass never mix.
    if (!Verbose)
        return context;
    context.Diagnostic = [](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(stderr);
    };
    return context;
}

ProcessObjects& TheProcessObjects() {
    return *g_objects;
}

void SetProcessObjects(ProcessObjects* objects) {
    g_objects = objects;
}
