#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The command line of quellmark-scan.
struct ScanOptions {
    std::vector<std::string> interfaces; // explicit interfaces in order; empty: the physical adapters
    bool json = false;
    bool verbose = false;
    bool header = true; // the table's header line; --no-header leaves it out

    enum class Action { Run, Help, Version, UsageError };
    struct ParseResult;
    static ParseResult Parse(int argc, char** argv);
    static ParseResult Parse(std::span<const std::string_view> args);
    static std::string UsageText();
};

struct ScanOptions::ParseResult {
    Action action = Action::Run;
    ScanOptions options;
    std::string error; // for UsageError: one line, without the program name
};
