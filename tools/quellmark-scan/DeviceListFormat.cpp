/*
 * Turns scanned devices' UTF-16 texts into the tool's two outputs. CodePoints decodes the texts
 * and AppendUtf8 encodes each code point, and every output is built on that pair. Table first
 * makes each text a Cell, holding the UTF-8 that will be shown and its width in terminal columns,
 * then pads each column to its widest cell. Json writes the same four texts per device through
 * ToUtf8.
 */
#include "DeviceListFormat.h"

#include "discovery/ShownText.h"
#include "platform/console/Console.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace {

// Encodes one code point in 1 to 4 bytes; for example, U+00E9 is below 0x800, so it gives
// 0xC0|(0xE9>>6) = 0xC3 and then 0x80|0x29 = 0xA9. Code points from CodePoints are at most
// 0x10FFFF and never surrogates.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes UTF-16 into code points; a lone surrogate becomes U+FFFD.
std::u32string CodePoints(const std::u16string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        // A high surrogate is joined only when a low one follows it; for example, D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // Steps past the low surrogate that was just consumed.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Reached by a high surrogate at the end or before a non-low unit, and by any low
            // surrogate standing alone.
            out.push_back(0xFFFD);
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

// The width is kept apart from text.size() because a multi-byte UTF-8 sequence takes fewer columns
// than it has bytes, and padding must count columns.
struct Cell {
    std::string text;
    std::size_t width = 0; // terminal columns
};

Cell TableCell(const std::u16string& text) {
    Cell cell;
    for (char32_t c : CodePoints(text)) {
        // The '?' replaces the character before both encoding and measuring, so the width counts
        // what is actually printed.
        char32_t shown = IsHiddenFormatting(c) ? U'?' : c;
        AppendUtf8(cell.text, shown);
        cell.width += TerminalColumns(shown);
    }
    return cell;
}

Cell PlainCell(const char* text) {
    // The header labels are ASCII, so their byte length is their column count.
    Cell cell{text, std::char_traits<char>::length(text)};
    return cell;
}

} // namespace

std::string DeviceListFormat::ToUtf8(const std::u16string& text) {
    std::string out;
    for (char32_t c : CodePoints(text))
        AppendUtf8(out, c);
    return out;
}

std::string DeviceListFormat::Table(const std::vector<ScannedDevice>& devices, bool header) {
    using Row = std::array<Cell, 4>;
    std::vector<Row> rows;
    // The header row joins the rows before the widths are taken, so the labels can widen their
    // columns too.
    if (header)
        rows.push_back({PlainCell("Description"), PlainCell("Model"), PlainCell("IP Address"),
                        PlainCell("MAC Address")});
    for (const ScannedDevice& device : devices)
        rows.push_back({TableCell(device.description), TableCell(device.model), TableCell(device.ip),
                        TableCell(device.mac)});

    // Each column's width is the largest cell width in any row; with no rows the loops below add
    // nothing and the result is an empty string.
    std::array<std::size_t, 4> widths{};
    for (const Row& row : rows) {
        for (std::size_t column = 0; column < 4; ++column)
            widths[column] = std::max(widths[column], row[column].width);
    }

    std::string out;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < 4; ++column) {
            line += row[column].text;
            // The last column gets no padding, so lines have no trailing spaces; the others are
            // padded to their column's width plus a 2-space gap, so a 6-column cell in an
            // 11-column column is followed by 7 spaces.
            if (column + 1 < 4)
                line.append(widths[column] - row[column].width + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}

std::string DeviceListFormat::Json(const std::vector<ScannedDevice>& devices) {
    // ordered_json keeps the keys in insertion order, which gives the order description, model,
    // ip, mac.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ScannedDevice& device : devices) {
        nlohmann::ordered_json entry;
        entry["description"] = ToUtf8(device.description);
        entry["model"] = ToUtf8(device.model);
        entry["ip"] = ToUtf8(device.ip);
        entry["mac"] = ToUtf8(device.mac);
        list.push_back(std::move(entry));
    }
    // ToUtf8 never yields invalid UTF-8; the replace handler is a second line of defence so that
    // dump() cannot throw on a device's bytes.
    return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
