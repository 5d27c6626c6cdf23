#pragma once

// The program's own resources, compiled into the executable with Qt's resource system. A resource
// of id N and type T lives at ":/res/T/N"; the string table is one UTF-8 text file at
// ":/res/STRINGTABLE" with one "ID<TAB>TEXT" entry a line.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The bytes of resource (id, type); nullopt when there is no such resource. The type is compared
// exactly, as the resource path spells it ("PNG", "DIALOG", "ICON", ...).
std::optional<std::vector<std::uint8_t>> LoadResourceData(int id, std::u16string_view type);
// The same resource drawn at twice the size for dense screens (":/res/T/N@2x"); nullopt when the
// resource has no such variant.
std::optional<std::vector<std::uint8_t>> LoadDoubleSizeResourceData(int id, std::u16string_view type);

// The text of string-table entry id; empty when the entry is absent (no line, or an empty text).
std::u16string LoadStringResource(UINT id);

// The string table's text (UTF-8, one "ID<tab>text" a line) as the table LoadStringResource reads.
std::unordered_map<UINT, std::u16string> ParseStringTable(std::string_view utf8);
