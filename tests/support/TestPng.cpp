// PNG pictures for the tests, written without any image library: 8-bit RGBA, the pixels stored in
// uncompressed deflate blocks, so every decoder reads exactly these bytes back.
#include "GuiTestSupport.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace gui_test {
namespace {

// The reflected CRC-32 that PNG uses: the 256-entry table is built once on first call, and the
// register starts inverted and is inverted again at the end.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The CRC covers the type and data but not the length, so start is taken after the length is
// written; an empty IEND chunk is 0 0 0 0, the four letters, then their CRC.
void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

} // namespace

std::vector<std::uint8_t> SolidPng(int width, int height, COLORREF colour, int alpha) {
    // The filtered rows: filter type 0, then the pixels.
    std::vector<std::uint8_t> raw;
    // Each row is one filter byte followed by four bytes a pixel: a 2 by 2 picture makes 2 * (1 +
    // 8) = 18 bytes.
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            raw.insert(raw.end(), {GetRValue(colour), GetGValue(colour), GetBValue(colour), static_cast<std::uint8_t>(alpha)});
        }
    }
    // A zlib stream of stored blocks (at most 65535 bytes each) and its Adler-32.
    std::vector<std::uint8_t> zlib{0x78, 0x01};
    // The zlib header bytes name deflate with a 32K window, and 0x7801 = 30721 = 31 * 991 passes
    // the header check.
    std::size_t done = 0;
    // A do-while, so a picture with no rows still gets one final, empty block.
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - done, 65535);
        const bool last = done + length == raw.size();
        // A stored block's header byte: bit 0 marks the last block, and zero type bits mean
        // stored.
        zlib.push_back(last ? 1 : 0);
        // LEN little-endian, then NLEN, its one's complement; 70000 bytes make a 65535-byte block
        // followed by a final 4465-byte one.
        zlib.push_back(static_cast<std::uint8_t>(length & 0xFF));
        zlib.push_back(static_cast<std::uint8_t>(length >> 8));
        zlib.push_back(static_cast<std::uint8_t>(~length & 0xFF));
        zlib.push_back(static_cast<std::uint8_t>((~length >> 8) & 0xFF));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                    raw.begin() + static_cast<std::ptrdiff_t>(done + length));
        done += length;
    } while (done < raw.size());
    // Adler-32 over the uncompressed rows, both sums modulo 65521, written big-endian after the
    // last block.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(zlib, (b << 16) | a);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace gui_test
