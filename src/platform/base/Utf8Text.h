#pragma once

// UTF-8 to UTF-16 for text that the program carries in its own files (the string table, dialog
// templates), the same on every platform. Bytes that are not valid UTF-8 become U+FFFD, one for
// each byte, so nothing here fails or throws.

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8text { // the pieces of Utf8ToUtf16

inline constexpr char32_t kReplacement = 0xFFFD;

// One UTF-8 sequence at text[at]: its code point and length, or nothing when the bytes there do
// not start a valid sequence (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, a value beyond U+10FFFF). The caller then replaces that one byte and goes on, so a
// damaged table shows replacement characters where it is damaged and nowhere else.
inline bool DecodeUtf8At(std::string_view text, std::size_t at, char32_t& codePoint, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        codePoint = lead;
        length = 1;
        return true;
    }
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        codePoint = lead & 0x1F;
        length = 2;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        codePoint = lead & 0x0F;
        length = 3;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        codePoint = lead & 0x07;
        length = 4;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (text.size() - at < length) {
        return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return false;
        }
        codePoint = codePoint << 6 | (byte(at + i) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint >= minimum && codePoint <= 0x10FFFF && !surrogate;
}

inline void AppendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

} // namespace utf8text

// The UTF-16 text of UTF-8 bytes.
inline std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t codePoint = 0;
        std::size_t length = 0;
        if (utf8text::DecodeUtf8At(text, at, codePoint, length)) {
            utf8text::AppendUtf16(out, codePoint);
            at += length;
        } else {
            utf8text::AppendUtf16(out, utf8text::kReplacement);
            ++at;
        }
    }
    return out;
}
