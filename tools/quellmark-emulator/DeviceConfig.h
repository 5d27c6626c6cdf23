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
    static constexpr std::size_t kMaxFileSize = 4u << 20;
    static Result ReadFile(const std::string& path);

    // How a message quotes a piece of a line: about its first 48 characters, escaped like FormatLine
    // does, so a long or binary line yields a short, printable message.
    static std::string Excerpt(std::string_view text);

    // The device as a config line (escapes for anything that is not printable ASCII).
    static std::string FormatLine(const EmulatedDevice& device);
};
