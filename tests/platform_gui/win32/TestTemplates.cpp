#include "TestTemplates.h"

#include <map>

namespace {

std::map<UINT, DialogTemplate>& Templates() {
    static std::map<UINT, DialogTemplate> templates;
    return templates;
}

} // namespace

void SetTestTemplate(const DialogTemplate& dialog) {
    Templates()[static_cast<UINT>(dialog.id)] = dialog;
}

// Takes the place of the library's resource reader: the linker finds this one first and leaves
// the library's out, as nothing else here asks for it.
std::optional<DialogTemplate> DialogTemplate::Load(UINT id) {
    auto found = Templates().find(id);
    if (found == Templates().end()) {
        return std::nullopt;
    }
    return found->second;
}
