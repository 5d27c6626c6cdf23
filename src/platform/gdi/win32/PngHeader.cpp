/*
 * Reads a PNG's width and height from its signature and first chunk without decoding anything,
 * refusing short input, any other chunk first, or a zero side.
 */
#include "platform/gdi/win32/PngHeader.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Most significant byte first: 00 00 00 0D gives 13.
std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

} // namespace

std::optional<PngSize> ReadPngHeader(std::span<const std::uint8_t> bytes) {
    // Signature, then length (13), "IHDR", width, height, all big-endian.
    constexpr std::size_t kHeaderEnd = 8 + 4 + 4 + 4 + 4;
    if (bytes.size() < kHeaderEnd || std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0) {
        return std::nullopt;
    }
    if (BigEndian32(bytes.data() + 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    // Width starts at offset 16 and height at 20, after the 8-byte signature, the 4-byte length
    // and the 4-byte type; for example, 00 00 01 00 at offset 16 gives a width of 256.
    const PngSize size{BigEndian32(bytes.data() + 16), BigEndian32(bytes.data() + 20)};
    if (size.width == 0 || size.height == 0) {
        return std::nullopt;
    }
    return size;
}
