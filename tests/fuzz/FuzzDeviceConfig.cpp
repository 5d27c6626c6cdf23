// The emulator's device config over any text: no fault, errors short and printable, and every
// device it reads written back as a line reads back to the same device.
#include "DeviceConfig.h"

#include <cstdlib>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DeviceConfig::Result result = DeviceConfig::ParseText(text, "fuzz.conf");
    Require(result.error.empty() || result.devices.empty());
    Require(result.error.size() < 400);
    for (unsigned char c : result.error)
        Require(c >= 0x20 && c < 0x7f);
    for (const EmulatedDevice& device : result.devices) {
        std::string error;
        const auto back = DeviceConfig::ParseLine(DeviceConfig::FormatLine(device), &error);
        Require(back && *back == device);
    }
    // A single line, as --device gives it.
    std::string error;
    DeviceConfig::ParseLine(text, &error);
    return 0;
}
