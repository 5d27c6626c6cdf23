/*
 * Parses the emulator's command line into EmulatorOptions and renders its help text. One table of
 * fault flags, each row a name, a pointer to a bool member of FaultSet and a help line, drives
 * both the help text and the option definitions. Parse hands the definitions to ParseOptions and
 * handles each option found in a callback; the callback returns false to stop parsing, either for
 * help or version or after fail records an error. Any error turns the action into UsageError.
 */
#include "EmulatorOptions.h"

#include "DeviceConfig.h"
#include "cli/OptionParser.h"

#include <arpa/inet.h>
#include <charconv>
#include <iterator>
#include <string_view>

namespace {

// Accepts only a whole unsigned decimal within max: "12" gives 12, while "12ms", "-1" and " 5"
// fail. from_chars also fails when the number overflows unsigned long.
bool ParseCount(std::string_view text, unsigned long max, unsigned long* value) {
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size() && *value <= max;
}

struct Fault {
    const char* name;
    // A member pointer, so one generic branch in Parse can set whichever FaultSet bool the row
    // names.
    bool FaultSet::*flag;
    const char* help;
};

// Row i gets the option id kFirstFault + i, and Parse finds the row back by that index.
constexpr Fault kFaults[] = {
    {"--duplicate", &FaultSet::duplicate, "send every device's reply twice"},
    {"--conflicting-model", &FaultSet::conflictingModel,
     "after each reply, a second one with the same MAC and another model"},
    {"--short-datagram", &FaultSet::shortDatagram, "also send a 159-byte datagram"},
    {"--long-datagram", &FaultSet::longDatagram, "also send a 161-byte datagram"},
    {"--wrong-type", &FaultSet::wrongType, "also send 160-byte datagrams whose type is 00 01 and 02 00"},
    {"--fill-fields", &FaultSet::fillFields, "model and description fill their fields, with no NUL byte"},
    {"--non-ascii", &FaultSet::nonAscii,
     "two more devices: texts in UTF-8, and texts with bytes that are not UTF-8"},
};

} // namespace

std::string EmulatorOptions::UsageText() {
    std::string text =
        "Usage: quellmark-emulator [OPTION]...\n"
        "Answers Quellmark discovery probes (UDP port 28010) the way powerline devices do: one\n"
        "reply per configured device, sent back to the probe's source address and port.\n"
        "\n"
        "Safety: by default only probes from loopback sources (127.0.0.0/8) are answered, so the\n"
        "emulator never talks to a real network by accident. Use --allow-any-source only inside\n"
        "a network namespace or a lab network of your own.\n"
        "\n"
        "Devices:\n"
        "  -c, --config FILE            read devices from FILE (repeatable; re-read on SIGHUP)\n"
        "  -d, --device LINE            one more device, written like a config line (repeatable)\n"
        "\n"
        "  Config lines: IP MAC MODEL [DESCRIPTION], one device a line, '#' starts a comment\n"
        "  line. MODEL is a word or a \"quoted text\"; DESCRIPTION is the rest of the line or a\n"
        "  \"quoted text\". \\xNN, \\t, \\n, \\\" and \\\\ give any byte. Example:\n"
        "    192.168.1.20  02-11-22-33-44-55  QM-500W  Living room\n"
        "\n"
        "Listening and answering:\n"
        "  -l, --listen ADDR            listen on this IPv4 address only (default: all addresses)\n"
        "      --allow-any-source       also answer probes whose source is not a loopback address\n"
        "      --answer-by MODE         how replies are sent back to the probe's source port:\n"
        "                               unicast (default) to the probe's source address;\n"
        "                               directed to the directed broadcast of the source's subnet\n"
        "                               (its mask from the probe's own address pairs; the limited\n"
        "                               broadcast when the probe does not list the source);\n"
        "                               limited to 255.255.255.255. Broadcasts leave by the\n"
        "                               interface the probe came in on, as a device with an\n"
        "                               address outside the prober's subnet would answer.\n"
        "\n"
        "Faults:\n";
    for (const Fault& fault : kFaults) {
        std::string name = fault.name;
        // Pads each name to 25 columns to line it up with the hand-written help lines; the longest
        // name, "--conflicting-model", has 19 characters.
        name.resize(25, ' ');
        text += "      " + name + fault.help + "\n";
    }
    text += "      --flood N                N more devices with distinct MACs (198.18.x.y, 02-F1-...)\n"
            "      --delay MS               wait MS milliseconds before answering a probe\n"
            "\n"
            "For tests:\n"
            "      --probe-log FILE         append every datagram received: ADDR:PORT HEXBYTES, one a line\n"
            "      --ready-file FILE        written once listening (and again after each SIGHUP):\n"
            "                               \"listening ADDR:PORT devices=N reloads=K\"\n"
            "  -q, --quiet                  print only the listening line and errors\n"
            "  -h, --help                   show this help and exit\n"
            "  -V, --version                show the version and exit\n"
            "\n"
            "Signals: SIGHUP re-reads the config files (each must end with a newline: replace a\n"
            "file whole, written aside and renamed); SIGINT and SIGTERM end the emulator.\n"
            "Exit status: 0 after a signal ended it, 1 when it could not start (a config file that\n"
            "cannot be read or parsed, an address that cannot be bound), 2 on a usage error.\n";
    return text;
}

namespace {

enum Option {
    kConfig,
    kDevice,
    kListen,
    kAllowAnySource,
    kAnswerBy,
    kFlood,
    kDelay,
    kProbeLog,
    kReadyFile,
    kQuiet,
    kHelp,
    kVersion,
    // Must stay last: the fault ids follow it, so new fixed options go above it.
    kFirstFault // kFaults[i] has the id kFirstFault + i
};

std::vector<OptionDefinition> OptionDefinitions() {
    std::vector<OptionDefinition> definitions = {
        {kConfig, 'c', "config", true},
        {kDevice, 'd', "device", true},
        {kListen, 'l', "listen", true},
        {kAllowAnySource, 0, "allow-any-source"},
        {kAnswerBy, 0, "answer-by", true},
        {kFlood, 0, "flood", true},
        {kDelay, 0, "delay", true},
        {kProbeLog, 0, "probe-log", true},
        {kReadyFile, 0, "ready-file", true},
        {kQuiet, 'q', "quiet"},
        {kHelp, 'h', "help"},
        {kVersion, 'V', "version"},
    };
    // Fault options take the table name without its leading "--" (e.g. "--duplicate" becomes
    // "duplicate") and have no short letter.
    for (std::size_t i = 0; i < std::size(kFaults); ++i)
        definitions.push_back(
            {kFirstFault + static_cast<int>(i), 0, std::string_view(kFaults[i].name).substr(2)});
    return definitions;
}

} // namespace

EmulatorOptions::ParseResult EmulatorOptions::Parse(int argc, char** argv) {
    const std::vector<std::string_view> args = ArgumentsOf(argc, argv);
    return Parse(args);
}

EmulatorOptions::ParseResult EmulatorOptions::Parse(std::span<const std::string_view> args) {
    // Built once, on the first call, and reused for every later call.
    static const std::vector<OptionDefinition> definitions = OptionDefinitions();
    ParseResult result;
    EmulatorOptions& options = result.options;
    // Stores the message and returns false, so a case can write return fail(...) to stop parsing
    // with that error.
    auto fail = [&](std::string error) {
        result.error = std::move(error);
        return false;
    };
    std::string error = ParseOptions(definitions, args, [&](const OptionFound& option) {
        const std::string_view v = option.value;
        const std::string value(v);
        switch (option.id) {
        // Help and Version stop parsing at once, so later arguments are not examined and no error
        // is set.
        case kHelp:
            result.action = Action::Help;
            return false;
        case kVersion:
            result.action = Action::Version;
            return false;
        case kAllowAnySource:
            options.allowAnySource = true;
            return true;
        case kQuiet:
            options.quiet = true;
            return true;
        case kConfig:
            // Repeated --config options keep their order, and LoadDevices reads the files in that
            // order.
            options.configFiles.push_back(value);
            return true;
        case kDevice: {
            std::string why;
            // A bad device line is refused here, at start, and the message quotes the line through
            // Excerpt, so a long or binary argument yields a short, printable message.
            auto device = DeviceConfig::ParseLine(v, &why);
            if (!device)
                return fail("--device " + DeviceConfig::Excerpt(v) + ": " + why);
            options.commandLineDevices.push_back(*device);
            return true;
        }
        case kListen: {
            in_addr addr{};
            if (inet_pton(AF_INET, value.c_str(), &addr) != 1)
                return fail("--listen: not an IPv4 address: \"" + value + "\"");
            // The text is kept rather than the parsed address, and a later --listen replaces an
            // earlier one.
            options.listenAddress = value;
            return true;
        }
        case kAnswerBy:
            if (v == "unicast")
                options.answerBy = AnswerBy::Unicast;
            else if (v == "directed")
                options.answerBy = AnswerBy::Directed;
            else if (v == "limited")
                options.answerBy = AnswerBy::Limited;
            else
                return fail("--answer-by: not unicast, directed or limited: \"" + value + "\"");
            return true;
        case kFlood: {
            unsigned long n = 0;
            // The flood MACs count in three bytes.
            if (!ParseCount(v, 0xFFFFFF, &n))
                return fail("--flood: not a count from 0 to 16777215: \"" + value + "\"");
            options.faults.flood = static_cast<unsigned>(n);
            return true;
        }
        case kDelay: {
            unsigned long ms = 0;
            // 3600000 ms is one hour.
            if (!ParseCount(v, 3600000, &ms))
                return fail("--delay: not a number of milliseconds from 0 to 3600000: \"" + value + "\"");
            options.faults.delay = std::chrono::milliseconds(ms);
            return true;
        }
        case kProbeLog:
        case kReadyFile:
            // option.spelling is the option as it was written, so the message names it the same
            // way.
            if (v.empty())
                return fail("option '" + option.spelling + "' needs a value");
            (option.id == kProbeLog ? options.probeLog : options.readyFile) = value;
            return true;
        // Any id not handled above is a fault id; subtracting kFirstFault gives its row in
        // kFaults.
        default:
            options.faults.*kFaults[static_cast<std::size_t>(option.id - kFirstFault)].flag = true;
            return true;
        }
    });
    // An error returned by ParseOptions itself replaces any message that fail stored.
    if (!error.empty())
        result.error = std::move(error);
    if (!result.error.empty())
        result.action = Action::UsageError;
    return result;
}
