#pragma once

// The pixels of the 32-bit DIB sections this backend draws on: premultiplied ARGB, top-down,
// one DWORD a pixel (blue in the low byte, alpha in the high one). GDI's own drawing ignores the
// alpha byte and leaves 0 in every pixel it writes; the helpers here keep the layer's meaning of
// alpha (opaque where a shape or text was drawn over opaque pixels, blended elsewhere).
// Internal to src/platform/gdi.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

// A top-down premultiplied-ARGB DIB section, transparent; *bits gets its pixels when asked for.
HBITMAP CreateArgbDib(int width, int height, std::uint32_t** bits);

struct DibView {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::uint32_t& At(int x, int y) const { return bits[static_cast<std::size_t>(y) * width + x]; }
};

// The pixels of the bitmap selected into a context, when it is a top-down 32-bit DIB section.
std::optional<DibView> SelectedDib(HDC dc);

// The device pixels of a logical rectangle of a context, grown by margin on every side and cut to
// the DIB.
RECT DeviceBox(HDC dc, const RECT& logical, int margin, const DibView& dib);

// Around a GDI drawing of opaque colours (fills, frames, outlines, opaque text) on a DIB: every
// pixel inside the box that the drawing wrote ends up opaque, every other keeps its alpha.
class OpaqueDrawing {
public:
    OpaqueDrawing(HDC dc, const RECT& deviceBox);
    ~OpaqueDrawing();
    OpaqueDrawing(const OpaqueDrawing&) = delete;
    OpaqueDrawing& operator=(const OpaqueDrawing&) = delete;

private:
    std::optional<DibView> m_dib;
    RECT m_box{};
    std::vector<std::uint32_t> m_saved;
};

// Text drawn on a DIB the way the layer blends it: draw is called with a context that has the
// target's font, alignment, transform, origins and clip, and draws white text there; what it drew
// is then blended onto the target's pixels in the target's text colour, its coverage per colour
// channel as the font rendered it. Returns draw's result.
template <typename Draw>
auto DrawTextBlended(HDC target, const DibView& dib, Draw draw) -> decltype(draw(target));

// The scratch context the text is drawn into, as large as the target (internal to the above).
class TextMask {
public:
    // A context of at least the DIB's size with the target's text state, or null.
    static HDC Begin(HDC target, const DibView& dib);
    // Blends what was drawn since Begin onto the target's DIB and clears the scratch pixels.
    static void End(HDC target, const DibView& dib);
};

template <typename Draw>
auto DrawTextBlended(HDC target, const DibView& dib, Draw draw) -> decltype(draw(target)) {
    HDC mask = TextMask::Begin(target, dib);
    if (mask == nullptr) {
        return draw(target);
    }
    auto result = draw(mask);
    TextMask::End(target, dib);
    return result;
}
