#include "platform/gdi/Image.h"

#include "platform/gdi/win32/PngHeader.h"
#include "platform/gdi/win32/DibPixels.h"
#include "platform/gdi/win32/DisplayRatio.h"
#include "platform/gdi/win32/GdiPlusSession.h"

#include <objbase.h>

#include <gdiplus.h>

#include <cstring>

struct Image::Pixels {
    HBITMAP bitmap = nullptr;
    UINT width = 0;
    UINT height = 0;

    Pixels(HBITMAP b, UINT w, UINT h) : bitmap(b), width(w), height(h) {}
    ~Pixels() { ::DeleteObject(bitmap); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
};

namespace {

// The size a PNG's header gives when it is one this program takes.
std::optional<PngSize> AcceptedPngSize(std::span<const std::uint8_t> bytes) {
    const std::optional<PngSize> size = ReadPngHeader(bytes);
    if (!size || std::uint64_t{size->width} * size->height > kMaxPngPixels) {
        return std::nullopt;
    }
    return size;
}

// A stream over a copy of the bytes, which GDI+ may read for as long as the bitmap lives.
IStream* StreamOver(std::span<const std::uint8_t> bytes) {
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (memory == nullptr) {
        return nullptr;
    }
    void* target = ::GlobalLock(memory);
    std::memcpy(target, bytes.data(), bytes.size());
    ::GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (::CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
        ::GlobalFree(memory);
        return nullptr;
    }
    return stream;
}

// Straight alpha to premultiplied, rounded to nearest as the Linux backend does.
std::uint32_t Premultiply(std::uint32_t argb) {
    const std::uint32_t alpha = argb >> 24;
    if (alpha == 255) {
        return argb;
    }
    if (alpha == 0) {
        return 0;
    }
    std::uint32_t t = (argb & 0x00FF00FFu) * alpha;
    t = ((t + ((t >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    std::uint32_t g = ((argb >> 8) & 0xFFu) * alpha;
    g = ((g + (g >> 8) + 0x80u) >> 8) & 0xFFu;
    return alpha << 24 | g << 8 | t;
}

struct Decoded {
    HBITMAP bitmap = nullptr;
    UINT width = 0;
    UINT height = 0;
};

// The picture's pixels as a premultiplied DIB section; no bitmap when the bytes are not a PNG
// this program takes or do not decode to the size their header gives.
Decoded DecodePng(std::span<const std::uint8_t> bytes) {
    const std::optional<PngSize> size = AcceptedPngSize(bytes);
    if (!size || !EnsureGdiPlus()) {
        return {};
    }
    IStream* stream = StreamOver(bytes);
    if (stream == nullptr) {
        return {};
    }
    Decoded pixels;
    {
        Gdiplus::Bitmap decoded(stream, FALSE);
        if (decoded.GetLastStatus() == Gdiplus::Ok && decoded.GetWidth() == size->width &&
            decoded.GetHeight() == size->height) {
            const int width = static_cast<int>(size->width);
            const int height = static_cast<int>(size->height);
            Gdiplus::Rect whole(0, 0, width, height);
            Gdiplus::BitmapData data{};
            // Straight alpha as stored: premultiplied here, exactly.
            if (decoded.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
                std::uint32_t* bits = nullptr;
                HBITMAP bitmap = CreateArgbDib(width, height, &bits);
                if (bitmap != nullptr) {
                    for (int y = 0; y < height; ++y) {
                        const auto* row = reinterpret_cast<const std::uint32_t*>(
                            static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride);
                        for (int x = 0; x < width; ++x) {
                            bits[static_cast<std::size_t>(y) * width + x] = Premultiply(row[x]);
                        }
                    }
                    pixels = {bitmap, size->width, size->height};
                }
                decoded.UnlockBits(&data);
            }
        }
    }
    stream->Release();
    return pixels;
}

// Owned pixels, or null.
template <typename Pixels>
std::unique_ptr<Pixels> Own(const Decoded& decoded) {
    return decoded.bitmap != nullptr ? std::make_unique<Pixels>(decoded.bitmap, decoded.width, decoded.height) : nullptr;
}

} // namespace

Image::Image() = default;

Image::~Image() = default;

std::unique_ptr<Image> Image::FromPng(std::span<const std::uint8_t> bytes) {
    std::unique_ptr<Image> image(new Image);
    image->m_image = Own<Pixels>(DecodePng(bytes));
    if (image->m_image != nullptr) {
        image->m_width = image->m_image->width;
        image->m_height = image->m_image->height;
    }
    return image;
}

std::unique_ptr<Image> Image::FromPngHeader(std::span<const std::uint8_t> bytes, PngSource source) {
    std::unique_ptr<Image> image(new Image);
    const std::optional<PngSize> size = AcceptedPngSize(bytes);
    if (!size || !source) {
        return image;
    }
    image->m_width = size->width;
    image->m_height = size->height;
    image->m_source = std::move(source);
    return image;
}

UINT Image::GetWidth() const {
    return m_width;
}

UINT Image::GetHeight() const {
    return m_height;
}

void Image::SetDoubleSizeSource(PngSource source) {
    m_doubleSource = std::move(source);
    m_doubleMissing = false;
    m_double.reset();
}

void Image::ReleasePixels() {
    if (m_source) {
        m_image.reset();
    }
    m_double.reset();
}

const Image::Pixels* Image::Plain() const {
    if (m_image == nullptr && m_source) {
        const std::optional<std::vector<std::uint8_t>> bytes = m_source();
        std::unique_ptr<Pixels> decoded = bytes ? Own<Pixels>(DecodePng(*bytes)) : nullptr;
        // The pixels must be the ones the size was taken from; anything else draws nothing.
        if (decoded != nullptr && decoded->width == m_width && decoded->height == m_height) {
            m_image = std::move(decoded);
        }
    }
    return m_image.get();
}

HBITMAP Image::BitmapFor(double ratio) const {
    if (ratio <= 1 || m_width == 0 || m_height == 0 || m_doubleMissing || !m_doubleSource) {
        const Pixels* plain = Plain();
        return plain != nullptr ? plain->bitmap : nullptr;
    }
    if (m_double == nullptr) {
        const std::optional<std::vector<std::uint8_t>> bytes = m_doubleSource();
        std::unique_ptr<Pixels> decoded = bytes ? Own<Pixels>(DecodePng(*bytes)) : nullptr;
        // Anything but exactly twice the natural size would move the skin's pixels: not used, and
        // a missing or broken picture is not looked for again.
        if (decoded == nullptr || decoded->width != 2 * m_width || decoded->height != 2 * m_height) {
            m_doubleMissing = true;
            return BitmapFor(1);
        }
        m_double = std::move(decoded);
    }
    return m_double->bitmap;
}

void Image::DecodeForDisplay() const {
    BitmapFor(DisplayRatio());
}
