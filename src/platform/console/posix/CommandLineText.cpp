#include "platform/console/CommandLineText.h"

// Arguments reach the program as the bytes the caller passed, UTF-8 on every desktop in use.
std::vector<std::string> CommandLineText(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}
