#pragma once

// The command-line habits the three programs share, in one place: long options with their
// value after '=' or as the next word, short options with their value attached or as the next
// word, short flags bundled (-jv), "--" ending the options. None of the programs takes operands,
// so any other word is an error. Nothing is printed and nothing global is touched, so the parse
// can be tested and fuzzed like any function.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct OptionDefinition {
    int id;
    char shortName;            // 0: none
    std::string_view longName; // without the leading dashes; empty: none
    bool takesValue = false;
};

// One option as written: its id, its value (empty for a flag) and how it was spelt ("--json",
// "-j"), for messages.
struct OptionFound {
    int id;
    std::string_view value;
    std::string spelling;
};

// Hands each option to take in the order written. take returns false to stop the parse there
// (help and version end it; so do the caller's own errors, which it keeps itself). The result is
// the parse's own error, one line without the program's name; empty when there was none.
std::string ParseOptions(std::span<const OptionDefinition> definitions,
                         std::span<const std::string_view> args,
                         const std::function<bool(const OptionFound&)>& take);

// The interface option's value added to names; false with error set when it is empty.
bool TakeInterfaceName(const OptionFound& option, std::vector<std::string>& names, std::string& error);

// argv[1..argc) as views.
std::vector<std::string_view> ArgumentsOf(int argc, char** argv);
