/*
 * Scans a fixed field for its terminator and never reads past capacity.
 */
#include "platform/net/AnsiText.h"

std::size_t FixedTextLength(const char16_t* text, std::size_t capacity) {
    std::size_t length = 0;
    while (length < capacity && text[length] != 0)
        ++length;
    return length;
}
