#pragma once

// The program's own resources, compiled into the executable from resources/: with Qt's resource
// system (resource id N of type T at ":/res/T/N", the string table one UTF-8 text file at
// ":/res/STRINGTABLE" with one "ID<TAB>TEXT" entry a line), or as Windows resources (MENU, ICON and
// CURSOR are Windows' own types there, so ICON and CURSOR give their group directories; the string
// table is a STRINGTABLE).

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The bytes of resource (id, type); nullopt when there is no such resource. The type is compared
// as the resource path spells it ("PNG", "DIALOG", "ICON", ...): exactly on Qt, regardless of case
// on Windows.
std::optional<std::vector<std::uint8_t>> LoadResourceData(int id, std::u16string_view type);
// The same resource drawn at twice the size for dense screens (":/res/T/N@2x", on Windows type
// T + "2X"); nullopt when the resource has no such variant.
std::optional<std::vector<std::uint8_t>> LoadDoubleSizeResourceData(int id, std::u16string_view type);

// The text of string-table entry id; empty when the entry is absent (no line, or an empty text).
std::u16string LoadStringResource(UINT id);

// The string table's text (UTF-8, one "ID<tab>text" a line) as the table LoadStringResource reads.
std::unordered_map<UINT, std::u16string> ParseStringTable(std::string_view utf8);
