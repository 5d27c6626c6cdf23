// The string table's reader over any text: no fault, ids in the 16-bit range, no empty texts.
#include "platform/shell/Resources.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto table = ParseStringTable(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [id, text] : table) {
        if (id > 0xFFFF || text.empty())
            std::abort();
    }
    return 0;
}
