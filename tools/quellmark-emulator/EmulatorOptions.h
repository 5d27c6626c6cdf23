#pragma once

#include "EmulatedDevice.h"
#include "FaultSet.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// How the emulator sends its replies back to the prober's port.
enum class AnswerBy {
    Unicast,  // to the probe's source address
    Directed, // to the directed broadcast of the source address's subnet
    Limited,  // to 255.255.255.255
};

// The emulator's command line.
struct EmulatorOptions {
    std::vector<std::string> configFiles;
    std::vector<EmulatedDevice> commandLineDevices;
    std::string listenAddress = "0.0.0.0";
    bool allowAnySource = false;
    AnswerBy answerBy = AnswerBy::Unicast;
    FaultSet faults;
    std::string probeLog;
    std::string readyFile;
    bool quiet = false;

    enum class Action { Run, Help, Version, UsageError };
    struct ParseResult;
    static ParseResult Parse(int argc, char** argv);
    static ParseResult Parse(std::span<const std::string_view> args);
    static std::string UsageText();
};

struct EmulatorOptions::ParseResult {
    Action action = Action::Run;
    EmulatorOptions options;
    std::string error; // for UsageError: one line, without the program name
};
