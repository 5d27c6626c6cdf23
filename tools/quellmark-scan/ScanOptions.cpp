/*
 * Reads the quellmark-scan command line and supplies its help text. UsageText joins fixed lines
 * with the shared interface help and example. Parse hands the arguments and the kOptions table to
 * ParseOptions, whose callback fills a ParseResult as each option is found. Help and Version end
 * parsing from inside the callback, and any error, whether from ParseOptions or from
 * TakeInterfaceName, turns the action into UsageError.
 */
#include "ScanOptions.h"

#include "cli/OptionParser.h"
#include "platform/net/InterfaceNames.h"

std::string ScanOptions::UsageText() {
    // Adjacent literals join at compile time; wrapping the first block in std::string lets the +
    // operators append InterfaceOptionHelp() and InterfaceExample().
    return std::string("Usage: quellmark-scan [--interface NAME]... [--json | --no-header] [--verbose]\n"
           "Runs one discovery pass for powerline adapters and lists the devices that answered\n"
           "(description, model, IPv4 address, MAC address), adapter by adapter in the order\n"
           "their first replies came.\n"
           "\n"
           "From each adapter's first IPv4 address a probe goes to that address's directed\n"
           "broadcast, UDP port 28010; all adapters are probed at once. An adapter's replies\n"
           "(also those sent back by broadcast) are read until 1 second passes without one, and\n"
           "never longer than 3 seconds after the probe; anything else that arrives is dropped.\n"
           "At most 20 devices are listed; a device that answers more than once is listed once,\n"
           "as its first reply described it. Scans of one user take turns at port 28011.\n"
           "\n") +
           std::string(InterfaceOptionHelp()) +
           "  -j, --json             print a JSON array of objects with the keys \"description\",\n"
           "                         \"model\", \"ip\" and \"mac\" instead of a table\n"
           "      --no-header        leave out the table's header line (plain columns for scripts)\n"
           "  -v, --verbose          report each probe sent, socket errors, skipped adapters and\n"
           "                         ignored datagrams on stderr\n"
           "  -h, --help             show this help and exit\n"
           "  -V, --version          show the version and exit\n"
           "\n"
           "Exit status: 0 when the pass ran (with or without devices); 1 when the list could\n"
           "not be written to stdout; 2 on a usage error (nothing is written to stdout); 3 when\n"
           "nothing could be scanned (no adapter, an unknown interface, or no adapter got a\n"
           "socket), with the reason on stderr and an empty table or JSON list on stdout.\n"
           "\n" +
           std::string(InterfaceExample());
}

namespace {

// The ids the callback's switch dispatches on.
enum Option { kInterface, kJson, kNoHeader, kVerbose, kHelp, kVersion };

// Each entry gives the id, a short letter (0 for none, so --no-header has only its long form), the
// long name, and a fourth field that only --interface sets; it is the one option the help shows
// taking a value.
constexpr OptionDefinition kOptions[] = {
    {kInterface, 'i', "interface", true}, {kJson, 'j', "json"}, {kNoHeader, 0, "no-header"},
    {kVerbose, 'v', "verbose"},           {kHelp, 'h', "help"}, {kVersion, 'V', "version"},
};

} // namespace

ScanOptions::ParseResult ScanOptions::Parse(int argc, char** argv) {
    // Converts argv to views and leaves all the parsing to the span overload.
    const std::vector<std::string_view> args = ArgumentsOf(argc, argv);
    return Parse(args);
}

ScanOptions::ParseResult ScanOptions::Parse(std::span<const std::string_view> args) {
    ParseResult result;
    // The callback's bool goes back to ParseOptions: true after a flag, false for help and
    // version, and TakeInterfaceName's own result for --interface.
    std::string error = ParseOptions(kOptions, args, [&](const OptionFound& option) {
        switch (option.id) {
        case kInterface:
            // Appends to interfaces and may write result.error, which is checked below together
            // with ParseOptions's error.
            return TakeInterfaceName(option, result.options.interfaces, result.error);
        case kJson:
            result.options.json = true;
            return true;
        case kNoHeader:
            result.options.header = false;
            return true;
        case kVerbose:
            result.options.verbose = true;
            return true;
        case kHelp:
            result.action = Action::Help;
            return false;
        // Only kVersion is left to reach this branch.
        default:
            result.action = Action::Version;
            return false;
        }
    });
    // An error from ParseOptions replaces any error TakeInterfaceName left.
    if (!error.empty())
        result.error = std::move(error);
    // A non-empty error overrides a Help or Version action set earlier.
    if (!result.error.empty())
        result.action = Action::UsageError;
    return result;
}
