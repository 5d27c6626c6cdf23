// What Windows shows of quellmark-scan.exe without running it: its version resource (in the
// file's properties and the installer's entry) and its manifest (no administrator prompt, DPI).

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The program beside this test, in the build's bin folder.
std::wstring ProgramBesideThisTest(const wchar_t* name) {
    // GetModuleFileNameW with no module gives this test's own executable. Cutting after the last
    // separator keeps the folder; with no separator, npos + 1 wraps to 0 and only the name
    // remains.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

std::wstring VersionText(const std::vector<BYTE>& block, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    // Strings are looked up under one fixed language and code page block; a missing value or block
    // yields an empty string.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return {};
    // The reported length may include the terminator, so wcsnlen stops at the first NUL within it.
    return std::wstring(value, wcsnlen(value, length));
}

std::wstring Wide(const char* text) {
    // The text is widened byte by byte, which matches the macro only while it holds ASCII.
    return std::wstring(text, text + strlen(text));
}

TEST(ProgramResources, VersionResourceNamesProductVersionAndCopyright) {
    const std::wstring program = ProgramBesideThisTest(L"quellmark-scan.exe");
    DWORD handle = 0;
    // The size is asked for first so the buffer can hold the whole version block.
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    ASSERT_GT(size, 0u) << GetLastError();
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

    EXPECT_EQ(VersionText(block, L"ProductName"), L"Quellmark");
    EXPECT_EQ(VersionText(block, L"ProductVersion"), Wide(QUELLMARK_VERSION));
    EXPECT_EQ(VersionText(block, L"FileVersion"), Wide(QUELLMARK_VERSION));
    EXPECT_EQ(VersionText(block, L"OriginalFilename"), L"quellmark-scan.exe");
    EXPECT_NE(VersionText(block, L"FileDescription"), L"");
    EXPECT_NE(VersionText(block, L"LegalCopyright").find(L"Quellmark developers"), std::wstring::npos);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path gives the fixed-size block; its signature and file type show it is a
    // well-formed application entry.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(ProgramResources, ManifestAsksForNoAdministratorAndDeclaresDpiAwareness) {
    const std::wstring program = ProgramBesideThisTest(L"quellmark-scan.exe");
    // The program is loaded only as data and image resources, so none of its code runs.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(module) << GetLastError();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_TRUE(found);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    // The bytes are copied into a string before FreeLibrary, since the resource memory belongs to
    // the loaded module.
    const std::string manifest(bytes, SizeofResource(module, found));
    FreeLibrary(module);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
}

} // namespace
