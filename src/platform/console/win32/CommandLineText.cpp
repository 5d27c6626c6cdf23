#include "platform/console/CommandLineText.h"

#include "platform/base/win32/WideText.h"

#include <windows.h>

// The wide command line split as the C runtime splits it; argv's own count and order otherwise,
// should the wide line not be readable.
std::vector<std::string> CommandLineText(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide != nullptr && count == argc) {
        for (int i = 0; i < count; ++i) {
            arguments.push_back(Utf8FromWide(wide[i]));
        }
    } else {
        for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
            arguments.emplace_back(argv[i]);
        }
    }
    LocalFree(wide);
    return arguments;
}
