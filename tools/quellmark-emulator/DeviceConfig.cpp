/*
 * Parses a plain-text list of emulated devices and writes one back. Each line that is not blank or
 * a '#' comment holds an IPv4 address, a MAC address, a model and a description, where the last
 * two may be quoted and may use backslash escapes. ReadFile reads a regular file of bounded size
 * and hands its text to ParseText, which splits it into lines and hands each one to ParseLine. The
 * first bad line discards every device already parsed and reports "origin:line: reason".
 * FormatLine escapes with EscapeText and writes a line in the shape ParseLine reads.
 */
#include "DeviceConfig.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A newline is not a blank, because ParseText splits lines on '\n' before anything here sees them.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

void SkipBlanks(std::string_view& rest) {
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
}

// Returns -1 for a non-hex character, so callers need only check the sign.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Resolves the escapes of one text; false on a malformed escape.
bool Unescape(std::string_view text, std::string* out, std::string* error) {
    out->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out->push_back(c);
            continue;
        }
        // A trailing lone backslash has nothing to escape and is rejected rather than kept.
        if (i + 1 >= text.size()) {
            *error = "a backslash ends the text";
            return false;
        }
        char e = text[++i];
        switch (e) {
        case '\\':
        case '"':
            out->push_back(e);
            break;
        case 't':
            out->push_back('\t');
            break;
        case 'n':
            out->push_back('\n');
            break;
        // Exactly two digits follow, in either case: "\x4d" gives 4*16+13 = 77. Adding 2 to i
        // skips the digits, and the loop's ++i then moves past them.
        case 'x': {
            int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) {
                *error = "\\x needs two hexadecimal digits";
                return false;
            }
            out->push_back(static_cast<char>(high * 16 + low));
            i += 2;
            break;
        }
        // The excerpt starts at i - 1, so it shows the backslash together with the unknown letter.
        default:
            *error = "unknown escape " + DeviceConfig::Excerpt(text.substr(i - 1, 2));
            return false;
        }
    }
    return true;
}

// Takes a "quoted text" off the front of rest (rest starts with the quote).
bool TakeQuoted(std::string_view& rest, std::string* out, std::string* error) {
    // Only finds the closing quote. A backslash skips the next character, so an escaped quote does
    // not end the text; the escapes themselves are checked afterwards by Unescape.
    std::size_t i = 1;
    while (i < rest.size() && rest[i] != '"') {
        if (rest[i] == '\\')
            ++i;
        ++i;
    }
    if (i >= rest.size()) {
        *error = "a quoted text has no closing quote";
        return false;
    }
    if (!Unescape(rest.substr(1, i - 1), out, error))
        return false;
    // i is at the closing quote, so removing i + 1 characters drops the whole quoted text, both
    // quotes included.
    rest.remove_prefix(i + 1);
    return true;
}

std::string_view TakeWord(std::string_view& rest) {
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

bool ParseIp(std::string_view text, std::array<std::uint8_t, 4>* ip) {
    std::string copy(text);
    in_addr addr{};
    if (inet_pton(AF_INET, copy.c_str(), &addr) != 1)
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&addr.s_addr);
    std::copy(bytes, bytes + 4, ip->begin());
    return true;
}

// 17 is six hex pairs plus five separators. Each separator may be '-' or ':' on its own, so mixed
// forms are accepted.
bool ParseMac(std::string_view text, std::array<std::uint8_t, 6>* mac) {
    if (text.size() != 17)
        return false;
    for (std::size_t k = 0; k < 6; ++k) {
        int high = HexValue(text[3 * k]);
        int low = HexValue(text[3 * k + 1]);
        if (high < 0 || low < 0)
            return false;
        if (k < 5 && text[3 * k + 2] != '-' && text[3 * k + 2] != ':')
            return false;
        (*mac)[k] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

// Also drops a '\r', so lines ending in "\r\n" parse the same as lines ending in "\n".
std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::string EscapeText(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c >= 0x7f) {
            // Five bytes hold "\xHH" and the terminating NUL.
            char buffer[5];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

} // namespace

// The fields come in a fixed order. The model is either a quoted text or one bare word. The
// description is either a quoted text with nothing after it, or the bare rest of the line with its
// inner blanks kept. An empty rest gives an empty description.
std::optional<EmulatedDevice> DeviceConfig::ParseLine(std::string_view line, std::string* error) {
    std::string_view rest = TrimEnd(line);
    EmulatedDevice device;

    SkipBlanks(rest);
    std::string_view ipText = TakeWord(rest);
    if (!ParseIp(ipText, &device.ip)) {
        *error = "not an IPv4 address: " + Excerpt(ipText);
        return std::nullopt;
    }

    SkipBlanks(rest);
    std::string_view macText = TakeWord(rest);
    if (!ParseMac(macText, &device.mac)) {
        *error = "not a MAC address (six hex pairs joined by '-'): " + Excerpt(macText);
        return std::nullopt;
    }

    SkipBlanks(rest);
    if (rest.empty()) {
        *error = "the model is missing";
        return std::nullopt;
    }
    if (rest.front() == '"') {
        if (!TakeQuoted(rest, &device.model, error))
            return std::nullopt;
        // A closing quote glued to the next word, as in "A"B, is an error rather than the start of
        // the description.
        if (!rest.empty() && !IsBlank(rest.front())) {
            *error = "text after the model's closing quote";
            return std::nullopt;
        }
    } else if (!Unescape(TakeWord(rest), &device.model, error)) {
        return std::nullopt;
    }

    SkipBlanks(rest);
    if (!rest.empty() && rest.front() == '"') {
        if (!TakeQuoted(rest, &device.description, error))
            return std::nullopt;
        SkipBlanks(rest);
        if (!rest.empty()) {
            *error = "text after the description's closing quote";
            return std::nullopt;
        }
    } else if (!Unescape(rest, &device.description, error)) {
        return std::nullopt;
    }
    return device;
}

DeviceConfig::Result DeviceConfig::ParseText(std::string_view text, std::string_view origin) {
    Result result;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Comment and blank lines are counted too, so the reported number matches the file's own
        // lines.
        ++lineNumber;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still parsed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        std::string_view content = line;
        SkipBlanks(content);
        if (content.empty() || content.front() == '#')
            continue;

        std::string why;
        auto device = ParseLine(line, &why);
        if (!device) {
            // One bad line leaves the result with an error and no devices, never a partial list.
            result.devices.clear();
            result.error = std::string(origin) + ":" + std::to_string(lineNumber) + ": " + why;
            return result;
        }
        result.devices.push_back(*device);
    }
    return result;
}

DeviceConfig::Result DeviceConfig::ReadFile(const std::string& path, bool whole) {
    Result result;
    auto fail = [&](const std::string& why) {
        result.error = path + ": " + why;
        return result;
    };
    // O_NONBLOCK: opening a FIFO must not wait for a writer. Only regular files are read; a
    // device such as /dev/zero never ends, and a directory is no list of devices.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(std::string("cannot be read: ") + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    // The size is checked again while reading: the file may grow after fstat.
    std::string text;
    // Reading up to kMaxFileSize + 1 bytes lets an oversized file show itself by filling the
    // buffer, whatever fstat reported.
    text.resize(kMaxFileSize + 1);
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
        // A read interrupted by a signal is retried rather than treated as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int readError = errno;
            ::close(fd);
            return fail(std::string("cannot be read: ") + std::strerror(readError));
        }
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (filled > kMaxFileSize)
        return fail("larger than " + std::to_string(kMaxFileSize) + " bytes");
    text.resize(filled);
    // Only when whole is set: an empty text, or one without a final newline, is refused.
    if (whole && (text.empty() || text.back() != '\n'))
        return fail(text.empty() ? "empty, as a file being rewritten is (replace it whole: write it aside, then rename it)"
                                 : "does not end with a newline, as a file being written does (replace it whole: "
                                   "write it aside, then rename it)");
    return ParseText(text, path);
}

std::string DeviceConfig::Excerpt(std::string_view text) {
    // The limit counts escaped output, and it is checked before each append, so one escape may
    // take the excerpt slightly past 48 characters. A cut excerpt is followed by "..." and the
    // text's full size in bytes.
    constexpr std::size_t kShownChars = 48;
    std::string shown;
    std::size_t taken = 0;
    while (taken < text.size() && shown.size() < kShownChars)
        shown += EscapeText(std::string(1, text[taken++]));
    std::string out = "\"" + shown + "\"";
    if (taken < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string DeviceConfig::FormatLine(const EmulatedDevice& device) {
    char address[64];
    std::snprintf(address, sizeof address, "%u.%u.%u.%u %02X-%02X-%02X-%02X-%02X-%02X", device.ip[0],
                  device.ip[1], device.ip[2], device.ip[3], device.mac[0], device.mac[1], device.mac[2],
                  device.mac[3], device.mac[4], device.mac[5]);
    return std::string(address) + " \"" + EscapeText(device.model) + "\" \"" +
           EscapeText(device.description) + "\"";
}
