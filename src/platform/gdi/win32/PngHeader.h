#pragma once

// The size a PNG's header gives, read without decoding anything: the signature and the first
// chunk, which the format requires to be IHDR. Internal to src/platform/gdi.

#include <cstdint>
#include <optional>
#include <span>

struct PngSize {
    std::uint32_t width;
    std::uint32_t height;
};

// The picture's size, or nullopt when the bytes do not start as a PNG does or the size is 0.
std::optional<PngSize> ReadPngHeader(std::span<const std::uint8_t> bytes);

// A skin picture is a few hundred pixels a side. A header that claims more than 4096 x 4096
// pixels is refused before anything is allocated: an edited skin must not take the memory.
constexpr std::uint64_t kMaxPngPixels = 4096ULL * 4096;
