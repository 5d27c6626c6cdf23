#pragma once

// A menu item's text as a screen reader reads it: '&' before a character marks its mnemonic,
// "&&" is a plain '&'.

#include <string>
#include <string_view>

inline std::u16string WithoutMnemonics(std::u16string_view text) {
    std::u16string words;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        words.push_back(text[i]);
    }
    return words;
}
