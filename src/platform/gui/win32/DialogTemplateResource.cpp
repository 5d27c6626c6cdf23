// Dialog templates on Windows: our JSON pixel templates, stored in the program under a type of
// their own (a DIALOG resource would be in dialog units).
#include "platform/gui/DialogTemplate.h"

#include "resources/ResourceIds.h"

#include <windows.h>

std::optional<DialogTemplate> DialogTemplate::LoadUncached(UINT id) {
    const auto* type = reinterpret_cast<const wchar_t*>(res::kWindowsTypeDialog);
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        return std::nullopt;
    }
    return Parse(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(bytes), SizeofResource(nullptr, found)));
}
