/*
 * Replaces control, bidirectional formatting and line or paragraph separator characters in device
 * texts with '?'.
 */
#include "discovery/ShownText.h"

bool IsHiddenFormatting(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::u16string ShownDeviceText(std::u16string_view text) {
    std::u16string shown(text);
    // Testing single units suffices: surrogate halves lie outside every hidden range, so pairs
    // pass unchanged.
    for (char16_t& unit : shown) {
        if (IsHiddenFormatting(unit))
            unit = u'?';
    }
    return shown;
}
