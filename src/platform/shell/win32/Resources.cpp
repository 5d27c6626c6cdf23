// Resources on Windows: compiled into the program by the resource compiler from a script that the
// build writes out of resources/. The types the callers name map to Windows' own where it has one
// (MENU, ICON, CURSOR; the string table is a real STRINGTABLE); the pictures are of type PNG, their
// double-size drawings of type PNG2X, and the dialog templates stay our JSON in pixels.
#include "platform/shell/Resources.h"

#include "resources/ResourceIds.h"

#include <windows.h>

namespace {

// The Windows type under which the resources of a type the callers name are stored; any other
// name is looked up as it is spelt (spelt holds it).
const wchar_t* WindowsType(std::u16string_view type, std::wstring& spelt) {
    if (type == u"MENU") {
        return RT_MENU;
    }
    if (type == u"ICON") {
        return RT_GROUP_ICON;
    }
    if (type == u"CURSOR") {
        return RT_GROUP_CURSOR;
    }
    if (type == u"DIALOG") {
        return reinterpret_cast<const wchar_t*>(res::kWindowsTypeDialog);
    }
    spelt.assign(type.begin(), type.end());
    return spelt.c_str();
}

std::optional<std::vector<std::uint8_t>> ReadResource(int id, const wchar_t* type) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    if (!bytes) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(bytes, bytes + SizeofResource(nullptr, found));
}

} // namespace

std::optional<std::vector<std::uint8_t>> LoadResourceData(int id, std::u16string_view type) {
    std::wstring spelt;
    return ReadResource(id, WindowsType(type, spelt));
}

std::optional<std::vector<std::uint8_t>> LoadDoubleSizeResourceData(int id, std::u16string_view type) {
    const std::wstring doubleType =
        std::wstring(type.begin(), type.end()) + reinterpret_cast<const wchar_t*>(res::kWindowsDoubleSizeSuffix);
    return ReadResource(id, doubleType.c_str());
}

std::u16string LoadStringResource(UINT id) {
    // With no buffer, LoadStringW points into the loaded table itself and says how long the entry
    // is: entries may hold any character, a line break or a tab included.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text) {
        return {};
    }
    return std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length));
}
