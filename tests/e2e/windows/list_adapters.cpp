// Prints the system's IPv4 adapters as the Windows adapter source reads them, one a line:
// name (GUID), description and friendly name, tab-separated, in UTF-8. The end-to-end test under
// Wine learns from it which GUID Wine gave an interface, to mark it physical in the registry.

#include "platform/net/AnsiText.h"
#include "platform/net/win32/WindowsAdapterSource.h"

#include <cstdio>
#include <windows.h>

namespace {

std::string Utf8(const std::u16string& text) {
    const auto* wide = reinterpret_cast<const wchar_t*>(text.c_str());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

int main() {
    for (const ListedAdapter& listed : ListSystemAdapters()) {
        std::printf("%s\t%s\t%s\n", Utf8(AnsiToUtf16(listed.Adapter.Name)).c_str(),
                    Utf8(AnsiToUtf16(listed.Adapter.Description)).c_str(), Utf8(listed.FriendlyName).c_str());
    }
    return 0;
}
