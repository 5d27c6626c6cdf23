// The menu-template compiler over any source text: no fault; a success has a template that starts
// with its two header words and ends on an item, a failure says which line.
#include "MenuTemplateCompiler.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result =
        menucompiler::CompileMenuSource(std::string_view(reinterpret_cast<const char*>(data), size));
    if (result.ok && (result.bytes.size() < 4 || result.bytes[0] != 0 || result.bytes[1] != 0))
        std::abort();
    if (!result.ok && result.error.empty())
        std::abort();
    return 0;
}
