#include "platform/console/Console.h"

#include <cstdio>
#include <windows.h>

namespace {

bool InRange(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last;
}

// Whether a standard handle already leads somewhere (a file or pipe the caller redirected to).
bool Redirected(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

// The console's own code page would turn the UTF-8 bytes into other characters; a pipe or a
// file gets the bytes as they are.
void PrepareStandardStreams() {
    SetConsoleOutputCP(CP_UTF8);
}

// Windows has no wcwidth: the character type tables tell combining marks and the wide scripts
// of the basic plane; Hangul syllables and the supplementary planes' wide blocks (emoji, CJK
// extensions) are known ranges.
std::size_t TerminalColumns(char32_t c) {
    if (c < 0x80)
        return 1;
    if (InRange(c, 0x1F300, 0x1F64F) || InRange(c, 0x1F900, 0x1F9FF) || InRange(c, 0x20000, 0x3FFFD))
        return 2;
    if (c > 0xFFFF)
        return 1;
    if (InRange(c, 0x1100, 0x115F) || InRange(c, 0xAC00, 0xD7A3))
        return 2;
    const wchar_t unit = static_cast<wchar_t>(c);
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE3, &unit, 1, &type))
        return 1;
    // Precomposed letters with a diacritic are marked non-spacing too; only marks that are no
    // letter of their own take no column.
    if ((type & C3_NONSPACING) && !(type & C3_ALPHA))
        return 0;
    if (type & (C3_FULLWIDTH | C3_IDEOGRAPH | C3_HIRAGANA | C3_KATAKANA))
        return 2;
    return 1;
}

void UseParentConsole() {
    const bool out = Redirected(STD_OUTPUT_HANDLE);
    const bool err = Redirected(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (!out) {
        std::freopen("CONOUT$", "w", stdout);
    }
    if (!err) {
        std::freopen("CONOUT$", "w", stderr);
    }
    SetConsoleOutputCP(CP_UTF8);
}
