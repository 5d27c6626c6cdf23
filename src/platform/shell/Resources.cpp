// The part of the resources that both backends share: reading the string table's source text.
#include "platform/shell/Resources.h"

#include "platform/base/Utf8Text.h"

#include <cstddef>

namespace {

// Undoes the three escapes the table allows, so a caption may hold a tab, a line break or a
// backslash. An unknown escape keeps its backslash: a typo then shows up on screen.
std::u16string Unescape(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t next = text[i + 1];
        if (next == u't') {
            out.push_back(u'\t');
        } else if (next == u'n') {
            out.push_back(u'\n');
        } else if (next == u'\\') {
            out.push_back(u'\\');
        } else {
            out.push_back(u'\\');
            continue;
        }
        ++i;
    }
    return out;
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// A decimal id in the 16-bit range, blanks around it and a '+' allowed; nothing else.
std::optional<UINT> ParseId(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == u'+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    UINT id = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        id = id * 10 + static_cast<UINT>(c - u'0');
        if (id > 0xFFFF) {
            return std::nullopt;
        }
    }
    return id;
}

} // namespace

// Lines that do not start with a number in the 16-bit id range are ignored, like comments: the
// table is edited by hand, and one bad line must not hide the others. A byte-order mark at the
// start is no part of the first line.
std::unordered_map<UINT, std::u16string> ParseStringTable(std::string_view utf8) {
    std::unordered_map<UINT, std::u16string> table;
    if (utf8.starts_with("\xEF\xBB\xBF")) {
        utf8.remove_prefix(3);
    }
    const std::u16string content = Utf8ToUtf16(utf8);
    std::u16string_view rest = content;
    while (true) {
        const std::size_t end = rest.find(u'\n');
        std::u16string_view line = rest.substr(0, end);
        if (line.ends_with(u'\r')) {
            line.remove_suffix(1);
        }
        const std::size_t tab = line.find(u'\t');
        if (!line.starts_with(u'#') && tab != std::u16string_view::npos && tab > 0) {
            const std::optional<UINT> id = ParseId(line.substr(0, tab));
            std::u16string text = Unescape(line.substr(tab + 1));
            if (id && !text.empty()) {
                table.insert_or_assign(*id, std::move(text));
            }
        }
        if (end == std::u16string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return table;
}
