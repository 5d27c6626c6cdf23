// PNG loading as the image store does it, over any bytes: no fault, and a picture comes out at most
// 4096 x 4096 pixels (0 x 0 when refused).
#include "platform/gdi/Image.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = Image::FromPng(std::span<const std::uint8_t>(data, size));
    if (!image || image->GetWidth() > 4096 || image->GetHeight() > 4096)
        std::abort();
    if ((image->GetWidth() == 0) != (image->GetHeight() == 0))
        std::abort();
    return 0;
}
