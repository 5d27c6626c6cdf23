#include "platform/console/Console.h"

#include <csignal>
#include <cwchar>
#include <locale.h>

void PrepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
}

void UseParentConsole() {}

// Asked of the C library under a UTF-8 locale set for this thread only, so the process's own
// locale does not matter.
std::size_t TerminalColumns(char32_t c) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!utf8 || c < 0x80)
        return 1;
    locale_t previous = uselocale(utf8);
    int columns = wcwidth(static_cast<wchar_t>(c));
    uselocale(previous);
    return columns < 0 ? 1 : static_cast<std::size_t>(columns);
}
