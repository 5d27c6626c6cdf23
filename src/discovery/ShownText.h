#pragma once

// Device texts are data from the network, shown as they are but unable to act on what surrounds
// them: control characters (C0, DEL, C1), the bidirectional formatting characters (LRM, RLM, ALM,
// the embeddings, overrides and isolates) and the line and paragraph separators are shown as '?'.
// Such a text can no longer move the terminal's cursor, reverse the text after it ("abc" U+202E
// "gnp.exe" would read "abcexe.png") or break a row in two. The table and the window show the
// same.

#include <string>
#include <string_view>

// Whether the character is one that a device text shows as '?'.
bool IsHiddenFormatting(char32_t c);

// The text with each such character replaced by '?' (all of them are single UTF-16 units).
std::u16string ShownDeviceText(std::u16string_view text);
