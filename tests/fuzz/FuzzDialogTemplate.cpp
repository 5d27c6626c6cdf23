// The dialog templates' reader over any text: no fault; a template it accepts has controls with
// a class name each.
#include "platform/gui/DialogTemplate.h"

#include <cstdlib>

// Only the reader runs here: templates from resources are the backends' business.
std::optional<DialogTemplate> DialogTemplate::LoadUncached(UINT) {
    return std::nullopt;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = DialogTemplate::Parse(std::span<const std::uint8_t>(data, size));
    if (!parsed)
        return 0;
    for (const DialogControlTemplate& control : parsed->controls) {
        if (control.className.empty())
            std::abort();
    }
    return 0;
}
