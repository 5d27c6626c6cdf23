// The command line: interfaces in order, help and version, and every other word a usage error.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

using Action = CommandLine::Action;

TEST(CommandLine, InterfacesAreKeptInTheOrderGiven) {
    const CommandLine none = CommandLine::Parse(std::vector<std::string_view>{});
    EXPECT_EQ(none.action, Action::Run);
    EXPECT_TRUE(none.interfaces.empty());

    // Short and long forms mix freely: the value follows as the next word, after "=", or fused to
    // "-i" as in "-ieth2"; each adds one interface in order.
    const CommandLine line =
        CommandLine::Parse({"--interface", "lo", "--interface=eth1", "-i", "wlan0", "-ieth2", "-v"});
    EXPECT_EQ(line.action, Action::Run);
    EXPECT_EQ(line.interfaces, (std::vector<std::string>{"lo", "eth1", "wlan0", "eth2"}));
    EXPECT_TRUE(line.verbose);
    EXPECT_FALSE(CommandLine::Parse({"-i", "lo"}).verbose);
    EXPECT_TRUE(CommandLine::Parse({"--verbose"}).verbose);
}

TEST(CommandLine, HelpAndVersionWinOverTheRest) {
    EXPECT_EQ(CommandLine::Parse({"--help"}).action, Action::ShowHelp);
    EXPECT_EQ(CommandLine::Parse({"-h"}).action, Action::ShowHelp);
    // A version request after an interface still wins over the run.
    EXPECT_EQ(CommandLine::Parse({"--interface", "lo", "--version"}).action, Action::ShowVersion);
    EXPECT_EQ(CommandLine::Parse({"-V"}).action, Action::ShowVersion);
    // Short flags combine, and the "h" inside "-vh" still asks for help.
    EXPECT_EQ(CommandLine::Parse({"-vh"}).action, Action::ShowHelp);
    EXPECT_NE(CommandLine::UsageText().find("--interface NAME"), std::string::npos);
    // rfind from position 0 matches only at the start, so the version text must begin with the
    // program name.
    EXPECT_EQ(CommandLine::VersionText().rfind("quellmark", 0), 0u);
}

TEST(CommandLine, AnythingElseIsAUsageError) {
    // Missing or empty values, unknown options, a value given to a flag, bare words, and "--" or
    // "-" alone are all rejected.
    const std::vector<std::vector<std::string_view>> cases = {
        {"--interface"},
        {"--interface="},
        {"--interface", ""},
        {"--iface", "lo"},
        {"-i"},
        {"-i", ""},
        {"-x"},
        {"--verbose=yes"},
        {"lo"},
        {"--interface", "lo", "extra"},
        {"--", "lo"},
        {"-"},
    };
    for (const auto& args : cases) {
        const CommandLine line = CommandLine::Parse(args);
        // The first word of each case names it in a failure message.
        EXPECT_EQ(line.action, Action::UsageError) << args.front();
        EXPECT_FALSE(line.error.empty());
    }
}
