// Stands in for netsh.exe in the installer test's Wine prefix, which has no firewall: each call
// appends its arguments, tab-separated and in UTF-8, as one line to netsh-calls.log beside the
// program, and succeeds; while a file netsh-refuses-rules lies beside it, every "add" fails, as
// netsh does when the firewall service is stopped.
#include <string>
#include <windows.h>

namespace {

std::string utf8(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetModuleFileNameW(nullptr, folder.data(), MAX_PATH));
    folder.erase(folder.find_last_of(L'\\') + 1);
    const std::wstring log = folder + L"netsh-calls.log";
    const bool refuses =
        GetFileAttributesW((folder + L"netsh-refuses-rules").c_str()) != INVALID_FILE_ATTRIBUTES;

    std::string line;
    for (int i = 1; i < argc; ++i)
        line += utf8(argv[i]) + (i + 1 < argc ? "\t" : "");
    line += "\n";

    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok)
        return 1;
    return refuses && argc > 3 && std::wstring(argv[3]) == L"add" ? 1 : 0;
}
