/*
 * Turns the program's arguments into a CommandLine and supplies its help and version texts.
 * ParseOptions matches the arguments against kOptions and calls back once for each option it
 * finds. The callback fills in the result: interface names are handed to TakeInterfaceName, and
 * --verbose sets a flag. Help and version record their action and return false. Any error message,
 * from the parser or from an interface name, turns the action into UsageError.
 */
#include "app/CommandLine.h"

#include "cli/OptionParser.h"

namespace {

enum Option { kInterface, kVerbose, kHelp, kVersion };

constexpr OptionDefinition kOptions[] = {
    {kInterface, 'i', "interface", true},
    {kVerbose, 'v', "verbose"},
    {kHelp, 'h', "help"},
    {kVersion, 'V', "version"},
};

} // namespace

CommandLine CommandLine::Parse(const std::vector<std::string_view>& args) {
    CommandLine result;
    std::string error = ParseOptions(kOptions, args, [&](const OptionFound& option) {
        switch (option.id) {
        case kInterface:
            return TakeInterfaceName(option, result.interfaces, result.error);
        case kVerbose:
            result.verbose = true;
            return true;
        case kHelp:
            result.action = Action::ShowHelp;
            return false;
        // Of the four ids in kOptions, only kVersion can reach this branch.
        default:
            result.action = Action::ShowVersion;
            return false;
        }
    });
    // The parser's message replaces any that TakeInterfaceName left. Either one makes the action
    // UsageError, even when ShowHelp or ShowVersion was already recorded.
    if (!error.empty())
        result.error = std::move(error);
    if (!result.error.empty())
        result.action = Action::UsageError;
    return result;
}

CommandLine CommandLine::Parse(int argc, char** argv) {
    const std::vector<std::string_view> args = ArgumentsOf(argc, argv);
    return Parse(args);
}

std::string CommandLine::UsageText() {
    return "Usage: quellmark [--interface NAME]... [--verbose]\n"
           "Finds the wireless powerline adapters on the local network, lists them in a window\n"
           "and opens a device's web page. Only one copy runs: starting it again brings the\n"
           "running copy's window forward.\n"
           "\n"
           "  -i, --interface NAME  probe only this network interface (repeatable, probed in the\n"
           "                        order given, a name given twice once; virtual interfaces such\n"
           "                        as lo are allowed). Without it every physical adapter is probed.\n"
           "  -v, --verbose         print one line per discovery probe sent on the standard error\n"
           "  -h, --help            show this help and exit\n"
           "  -V, --version         show the version and exit\n"
           "\n"
           "Exit status: 0 when the window was closed, the program was asked to end (SIGTERM,\n"
           "SIGINT, SIGHUP) or another copy was asked to show itself; 1 when no desktop display\n"
           "could be opened or the program's resources are damaged; 2 on a usage error.\n";
}

// Both variants end in a newline; the number comes from the build's QUELLMARK_VERSION macro, when
// it is defined.
std::string CommandLine::VersionText() {
#ifdef QUELLMARK_VERSION
    return std::string("quellmark ") + QUELLMARK_VERSION + "\n";
#else
    return "quellmark\n";
#endif
}
