/*
 * Helpers for drawing with GDI onto 32-bit top-down DIB sections whose alpha byte GDI does not
 * keep. SelectedDib finds the pixels behind a context, and DeviceBox turns a logical rectangle
 * into the device pixels a drawing may reach. OpaqueDrawing marks those pixels before a drawing;
 * when it goes, it makes the drawn ones opaque and restores the rest. TextMask draws text into a
 * per-thread scratch surface between Begin and End, then blends it into the target by the
 * per-channel coverage left there.
 */
#include "platform/gdi/win32/DibPixels.h"

#include "platform/gdi/CBitmap.h"

#include <algorithm>

namespace {

// Mask of the alpha byte; OR-ing it in makes a pixel opaque.
constexpr std::uint32_t kAlpha = 0xFF000000u;
// Put into the alpha byte of the pixels a drawing may reach before it runs: GDI writes 0 there,
// so a pixel still holding the mark afterwards was not drawn.
constexpr std::uint32_t kUntouchedMark = 0x01000000u;

// Divides by 255, rounding to nearest: Div255(128 * 255) = (32640 + 127) / 255 = 128.
int Div255(int value) {
    return (value + 127) / 255;
}

// A pixel drawn by GDI: the colour written, or what was there with the alpha it had.
bool WasDrawn(std::uint32_t now, std::uint32_t before) {
    // A drawing in the pixel's own colour is still caught, because GDI zeroes the marked alpha
    // byte.
    return (now & kAlpha) != kUntouchedMark || (now & 0x00FFFFFFu) != (before & 0x00FFFFFFu);
}

// One scratch surface a thread, grown to the largest target seen, transparent black between uses.
struct Scratch {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ firstBitmap = nullptr;
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;

    ~Scratch() { Drop(); }

    void Drop() {
        if (dc != nullptr) {
            ::SelectObject(dc, firstBitmap);
            ::DeleteDC(dc);
        }
        if (bitmap != nullptr) {
            ::DeleteObject(bitmap);
        }
        *this = Scratch{};
    }

    bool Fit(int w, int h) {
        // Never shrinks: a 200x100 surface asked for 150x300 is remade as 200x300, and the new
        // section starts zeroed.
        if (dc != nullptr && w <= width && h <= height) {
            return true;
        }
        const int newWidth = std::max(w, width);
        const int newHeight = std::max(h, height);
        Drop();
        dc = ::CreateCompatibleDC(nullptr);
        bitmap = CreateArgbDib(newWidth, newHeight, &bits);
        if (dc == nullptr || bitmap == nullptr) {
            Drop();
            return false;
        }
        firstBitmap = ::SelectObject(dc, bitmap);
        width = newWidth;
        height = newHeight;
        return true;
    }
};

thread_local Scratch t_scratch;

} // namespace

HBITMAP CreateArgbDib(int width, int height, std::uint32_t** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    // The system hands out a section's pixels zeroed: transparent until drawn.
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bits != nullptr) {
        *bits = static_cast<std::uint32_t*>(pixels);
    }
    return bitmap;
}

std::optional<DibView> SelectedDib(HDC dc) {
    if (dc == nullptr) {
        return std::nullopt;
    }
    HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    DIBSECTION section{};
    // GetObject fills a whole DIBSECTION only for a DIB section, so device-dependent bitmaps are
    // refused here.
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof(section), &section) != sizeof(section)) {
        return std::nullopt;
    }
    if (section.dsBm.bmBitsPixel != 32 || section.dsBm.bmBits == nullptr) {
        return std::nullopt;
    }
    // The section's header does not always keep the sign that says top-down; the layer's own
    // bitmaps always are.
    if (section.dsBmih.biHeight >= 0 && CBitmap::FromHandle(static_cast<HBITMAP>(bitmap)) == nullptr) {
        return std::nullopt;
    }
    ::GdiFlush();
    // The flush above lands drawing still queued by GDI in the bits before the caller reads them.
    return DibView{static_cast<std::uint32_t*>(section.dsBm.bmBits), section.dsBm.bmWidth, section.dsBm.bmHeight};
}

RECT DeviceBox(HDC dc, const RECT& logical, int margin, const DibView& dib) {
    POINT corners[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
    ::LPtoDP(dc, corners, 2);
    // The mapping may flip either axis, so corners are sorted before the margin widens them. E.g.
    // logical {10,10,20,20} under a viewport origin of 5 becomes {15,15,25,25}, then {13,13,27,27}
    // with margin 2; a 20-pixel-wide bitmap clamps right to 20.
    RECT box{std::min(corners[0].x, corners[1].x) - margin, std::min(corners[0].y, corners[1].y) - margin,
             std::max(corners[0].x, corners[1].x) + margin, std::max(corners[0].y, corners[1].y) + margin};
    box.left = std::clamp<LONG>(box.left, 0, dib.width);
    box.right = std::clamp<LONG>(box.right, 0, dib.width);
    box.top = std::clamp<LONG>(box.top, 0, dib.height);
    box.bottom = std::clamp<LONG>(box.bottom, 0, dib.height);
    return box;
}

OpaqueDrawing::OpaqueDrawing(HDC dc, const RECT& deviceBox) : m_dib(SelectedDib(dc)), m_box(deviceBox) {
    // Without a 32-bit DIB, or with an empty box, both constructor and destructor do nothing.
    if (!m_dib || m_box.right <= m_box.left || m_box.bottom <= m_box.top) {
        m_dib.reset();
        return;
    }
    m_saved.reserve(static_cast<std::size_t>(m_box.right - m_box.left) * (m_box.bottom - m_box.top));
    // The destructor walks the same box in the same order, matching m_saved by index.
    for (LONG y = m_box.top; y < m_box.bottom; ++y) {
        for (LONG x = m_box.left; x < m_box.right; ++x) {
            std::uint32_t& pixel = m_dib->At(x, y);
            m_saved.push_back(pixel);
            pixel = (pixel & 0x00FFFFFFu) | kUntouchedMark;
        }
    }
}

OpaqueDrawing::~OpaqueDrawing() {
    if (!m_dib) {
        return;
    }
    ::GdiFlush();
    std::size_t i = 0;
    for (LONG y = m_box.top; y < m_box.bottom; ++y) {
        for (LONG x = m_box.left; x < m_box.right; ++x, ++i) {
            std::uint32_t& pixel = m_dib->At(x, y);
            // Drawn pixels keep GDI's colour and become fully opaque; the rest get their saved
            // value back, alpha included.
            pixel = WasDrawn(pixel, m_saved[i]) ? (pixel | kAlpha) : m_saved[i];
        }
    }
}

HDC TextMask::Begin(HDC target, const DibView& dib) {
    // Null when this thread's scratch surface can't be made; End uses the same thread's surface,
    // so both must run on one thread.
    if (!t_scratch.Fit(dib.width, dib.height)) {
        return nullptr;
    }
    // The target's drawing state is copied so text lands on the same device pixels in the scratch
    // as it would in the target.
    HDC mask = t_scratch.dc;
    ::SelectObject(mask, ::GetCurrentObject(target, OBJ_FONT));
    ::SetTextAlign(mask, ::GetTextAlign(target));
    ::SetTextCharacterExtra(mask, ::GetTextCharacterExtra(target));
    ::SetGraphicsMode(mask, ::GetGraphicsMode(target));
    XFORM transform{1, 0, 0, 1, 0, 0};
    if (::GetGraphicsMode(target) == GM_ADVANCED && ::GetWorldTransform(target, &transform)) {
        ::SetWorldTransform(mask, &transform);
    }
    POINT origin{};
    ::GetWindowOrgEx(target, &origin);
    ::SetWindowOrgEx(mask, origin.x, origin.y, nullptr);
    ::GetViewportOrgEx(target, &origin);
    ::SetViewportOrgEx(mask, origin.x, origin.y, nullptr);
    // The target's clip, and never beyond its pixels.
    HRGN clip = ::CreateRectRgn(0, 0, dib.width, dib.height);
    HRGN targetClip = ::CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn gives 1 only when the target has a clip; with none, the bitmap's extent alone
    // limits drawing.
    if (::GetClipRgn(target, targetClip) == 1) {
        ::CombineRgn(clip, clip, targetClip, RGN_AND);
    }
    ::SelectClipRgn(mask, clip);
    ::DeleteObject(targetClip);
    ::DeleteObject(clip);
    ::SetTextColor(mask, RGB(255, 255, 255));
    ::SetBkMode(mask, TRANSPARENT);
    ::SetBoundsRect(mask, nullptr, DCB_RESET | DCB_ENABLE);
    // White text on a transparent background leaves each colour byte holding that channel's
    // coverage, 0 where nothing was drawn. Bounds collected from here tell End where to look.
    return mask;
}

void TextMask::End(HDC target, const DibView& dib) {
    HDC mask = t_scratch.dc;
    ::GdiFlush();
    // Bounds come back in the logical coordinates of the moment: read them with none applied.
    ::ModifyWorldTransform(mask, nullptr, MWT_IDENTITY);
    ::SetGraphicsMode(mask, GM_COMPATIBLE);
    ::SetWindowOrgEx(mask, 0, 0, nullptr);
    ::SetViewportOrgEx(mask, 0, 0, nullptr);
    RECT drawn{};
    const UINT state = ::GetBoundsRect(mask, &drawn, 0);
    ::SetBoundsRect(mask, nullptr, DCB_RESET | DCB_DISABLE);
    ::SelectClipRgn(mask, nullptr);
    ::SelectObject(mask, ::GetStockObject(SYSTEM_FONT));
    if (state == 0 || (state & DCB_SET) == 0) {
        // No bounds kept: look at all of it.
        drawn = RECT{0, 0, dib.width, dib.height};
    }
    drawn.left = std::clamp<LONG>(drawn.left, 0, dib.width);
    drawn.right = std::clamp<LONG>(drawn.right, 0, dib.width);
    drawn.top = std::clamp<LONG>(drawn.top, 0, dib.height);
    drawn.bottom = std::clamp<LONG>(drawn.bottom, 0, dib.height);

    const COLORREF color = ::GetTextColor(target);
    const int textRgb[3] = {GetBValue(color), GetGValue(color), GetRValue(color)}; // pixel byte order
    const DibView scratch{t_scratch.bits, t_scratch.width, t_scratch.height};
    for (LONG y = drawn.top; y < drawn.bottom; ++y) {
        for (LONG x = drawn.left; x < drawn.right; ++x) {
            std::uint32_t& coverage = scratch.At(x, y);
            // No coverage means nothing to blend; the pixel is cleared so the scratch is
            // transparent black again.
            if ((coverage & 0x00FFFFFFu) == 0) {
                coverage = 0;
                continue;
            }
            std::uint32_t& pixel = dib.At(x, y);
            int covered[3];
            int out[4];
            for (int c = 0; c < 3; ++c) {
                covered[c] = static_cast<int>((coverage >> (8 * c)) & 0xFF);
            }
            // Rounded mean of the three channel coverages: 128, 128, 129 gives (385 + 1) / 3 =
            // 128.
            const int alphaCoverage = (covered[0] + covered[1] + covered[2] + 1) / 3;
            const int alpha = static_cast<int>(pixel >> 24);
            // Alpha composes as text over the pixel: coverage 128 over an opaque pixel gives 128 +
            // Div255(255 * 127) = 255, over a transparent one 128.
            out[3] = alphaCoverage + Div255(alpha * (255 - alphaCoverage));
            for (int c = 0; c < 3; ++c) {
                const int under = static_cast<int>((pixel >> (8 * c)) & 0xFF);
                // Each channel mixes text and the pixel below by its own coverage, capped at the
                // new alpha. White text at coverage 128 on transparent black gives 128 in each
                // byte, with alpha 128.
                out[c] = std::min(out[3], Div255(textRgb[c] * covered[c]) + Div255(under * (255 - covered[c])));
            }
            pixel = static_cast<std::uint32_t>(out[0]) | static_cast<std::uint32_t>(out[1]) << 8 |
                    static_cast<std::uint32_t>(out[2]) << 16 | static_cast<std::uint32_t>(out[3]) << 24;
            coverage = 0;
        }
    }
}
