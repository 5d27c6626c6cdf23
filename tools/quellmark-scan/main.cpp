// quellmark-scan: one discovery pass from the command line, as a table or JSON.

#include "DeviceListFormat.h"
#include "ScanOptions.h"
#include "ScanReporter.h"
#include "discovery/AdapterTable.h"
#include "discovery/DeviceTable.h"
#include "discovery/ScanContext.h"
#include "discovery/ScanPass.h"
#include "platform/console/Console.h"
#include "platform/net/SystemNetwork.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNothingScanned = 3;

// Writes the whole text to stdout; false (with the reason on stderr) when it could not, so that a
// full disk or a closed pipe is never taken for a list that was delivered.
bool WriteOut(const std::string& text) {
    errno = 0;
    const bool written =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (written)
        return true;
    std::fprintf(stderr, "quellmark-scan: cannot write to stdout: %s\n", std::strerror(errno ? errno : EIO));
    return false;
}

bool PrintDevices(const std::vector<ScannedDevice>& devices, const ScanOptions& options) {
    return WriteOut(options.json ? DeviceListFormat::Json(devices)
                                 : DeviceListFormat::Table(devices, options.header));
}

std::vector<ScannedDevice> DisplayedDevices(const DeviceTable& table) {
    std::vector<ScannedDevice> devices;
    for (std::size_t i = 0; i < table.DisplayCount; ++i) {
        const auto& texts = table.DisplayEntries[i].Texts;
        devices.push_back({texts[kDisplayDescription], texts[kDisplayModel], texts[kDisplayIpText],
                           texts[kDisplayMacText]});
    }
    return devices;
}

// Ends a run that could scan nothing: stdout still holds an (empty) table or JSON.
int NothingScanned(const ScanOptions& options, const std::vector<std::string>& reasons) {
    for (const std::string& reason : reasons)
        std::fprintf(stderr, "quellmark-scan: %s\n", reason.c_str());
    std::fprintf(stderr, "quellmark-scan: nothing could be scanned\n");
    if (!PrintDevices({}, options))
        return kExitWriteFailed;
    return kExitNothingScanned;
}

int Scan(const ScanOptions& options) {
    SystemAdapterSource source(options.interfaces);

    // A misspelt interface name is a mistake to report, not a reason to scan the others.
    std::vector<std::string> missing = source.MissingInterfaces();
    if (!missing.empty()) {
        std::vector<std::string> reasons;
        for (const std::string& name : missing)
            reasons.push_back("no network interface named \"" + name + "\"");
        return NothingScanned(options, reasons);
    }

    // The tables are large (fixed-capacity texts): keep them off the stack.
    auto adapters = std::make_unique<AdapterTable>();
    auto devices = std::make_unique<DeviceTable>();
    SystemSocketFactory sockets;
    ScanReporter reporter(stderr, options.verbose, *devices);

    ScanContext context(*adapters, *devices, source, sockets);
    context.Diagnostic = [&reporter](std::string_view line) { reporter.OnDiagnostic(line); };
    context.Observer = &reporter;

    ScanOutcome outcome = ScanPass(context).Run();
    // With --verbose the problems were printed as they happened.
    std::vector<std::string> problems = options.verbose ? std::vector<std::string>{} : reporter.problems();
    if (outcome != ScanOutcome::Completed)
        return NothingScanned(options, problems);
    if (reporter.probesSent() == 0) {
        if (reporter.problems().empty()) {
            problems.push_back(options.interfaces.empty()
                                   ? "no physical network adapter found (name one with --interface)"
                                   : "none of the named interfaces could be scanned");
        }
        return NothingScanned(options, problems);
    }
    // Some adapter was scanned: the others' problems are warnings.
    for (const std::string& problem : problems)
        std::fprintf(stderr, "quellmark-scan: %s\n", problem.c_str());

    return PrintDevices(DisplayedDevices(*devices), options) ? 0 : kExitWriteFailed;
}

} // namespace

int main(int argc, char** argv) {
    PrepareStandardStreams();
    Utf8Arguments arguments(argc, argv);
    ScanOptions::ParseResult parsed = ScanOptions::Parse(arguments.Count(), arguments.Values());
    switch (parsed.action) {
    case ScanOptions::Action::Help:
        return WriteOut(ScanOptions::UsageText()) ? 0 : kExitWriteFailed;
    case ScanOptions::Action::Version:
        return WriteOut(std::string("quellmark-scan ") + QUELLMARK_VERSION + "\n") ? 0 : kExitWriteFailed;
    case ScanOptions::Action::UsageError:
        std::fprintf(stderr, "quellmark-scan: %s\n", parsed.error.c_str());
        return kExitUsage;
    case ScanOptions::Action::Run:
        break;
    }
    return Scan(parsed.options);
}
