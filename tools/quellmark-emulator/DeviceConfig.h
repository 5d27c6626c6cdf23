#pragma once

#include "EmulatedDevice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The emulator's device list, read from config files and --device options.
//
// One device a line: IP MAC MODEL [DESCRIPTION]
//   - IP is dotted IPv4; MAC is six hex pairs joined by '-' or ':'.
//   - MODEL is one word, or a "quoted text".
//   - DESCRIPTION is the rest of the line (trimmed), or a "quoted text".
//   - In MODEL and DESCRIPTION the escapes \xNN, \t, \n, \", \\ give any byte, so a config can
//     describe texts that are not UTF-8.
// Blank lines and lines whose first non-blank character is '#' are ignored.
class DeviceConfig {
public:
    struct Result {
        std::vector<EmulatedDevice> devices;
        std::string error; // empty on success; otherwise "LINE: why"
    };

    // Parses one device line; on failure returns nothing and sets *error.
    static std::optional<EmulatedDevice> ParseLine(std::string_view line, std::string* error);

    // Parses a whole config text; origin names it in error messages ("devices.conf:3: ...").
    static Result ParseText(std::string_view text, std::string_view origin);

    // Reads and parses a config file: a regular file of at most kMaxFileSize bytes. Anything
    // else (a directory, a FIFO, a device, a bigger file) is an error, so a mistyped path
    // neither blocks nor exhausts memory.
    //
    // With `whole`, the text must also end with a newline: a file that is empty or stops inside a
    // line was caught while being written (an editor or a script that truncates, then writes) and
    // is refused instead of read as a shorter list. Files meant to be re-read are replaced whole:
    // written aside and renamed over the old one.
    static constexpr std::size_t kMaxFileSize = 4u << 20;
    static Result ReadFile(const std::string& path, bool whole = false);

    // How a message quotes a piece of a line: about its first 48 characters, escaped like FormatLine
    // does, so a long or binary line yields a short, printable message.
    static std::string Excerpt(std::string_view text);

    // The device as a config line (escapes for anything that is not printable ASCII).
    static std::string FormatLine(const EmulatedDevice& device);
};
