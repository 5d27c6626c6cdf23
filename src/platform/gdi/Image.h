#pragma once

// A picture of the skin. It owns its pixels, independent of the bytes it was decoded from; one
// made from its header alone decodes them when it is first drawn, and may let them go and decode
// them again later.
// The header names QImage only by declaration, so the layers above stay free of Qt.
//
// A picture may also exist at twice its size for dense screens. Its natural size is always the
// plain picture's; the double-size one is decoded the first time something is drawn at a ratio
// above 1, so a picture shown only at 1x costs what it always did.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QImage;
class QSize;
class QIODevice;

#if !defined(_WIN32)
// The picture a PNG stream holds, its pixels as stored; a null image when the bytes are not a PNG,
// cannot be decoded or claim more than 4096 x 4096 pixels. Every picture, icon and cursor of the
// program is read with it. For the platform layer only.
QImage ReadPng(QIODevice& device);
#endif

class Image {
public:
    // Never null: bytes that are not a decodable PNG, or a PNG of more than 4096 x 4096 pixels,
    // give an image of 0 x 0 pixels, which reports that size and draws nothing.
    static std::unique_ptr<Image> FromPng(std::span<const std::uint8_t> bytes);

    // Where the PNG comes from when it is needed (again): nullopt when it is gone.
    using PngSource = std::function<std::optional<std::vector<std::uint8_t>>()>;
    // The picture those bytes hold, of which only the header is read now, for the size; the pixels
    // are decoded from source (which gives the same bytes) the first time the picture is drawn,
    // so a picture never drawn costs nothing. Bytes that are no PNG, or claim more than 4096 x
    // 4096 pixels, give 0 x 0 as FromPng does; pixels found broken when decoded draw nothing.
    static std::unique_ptr<Image> FromPngHeader(std::span<const std::uint8_t> bytes, PngSource source);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    UINT GetWidth() const;
    UINT GetHeight() const;

    void SetDoubleSizeSource(PngSource source);
    // Lets the decoded pixels go: the double-size ones always, the plain ones of a picture made
    // FromPngHeader (which can read them again). The size stays known; the next drawing decodes
    // again. For a picture drawn once into something that is kept, so that its pixels do not
    // stay in memory twice.
    void ReleasePixels();
    // Decodes now the pixels a drawing on the display would decode: for a picture about to be
    // drawn at a moment when time is short, decoded while the program waits anyway.
    void DecodeForDisplay() const;

#if !defined(_WIN32)
    // Premultiplied ARGB, the format the drawing code blends fastest. For the platform layer only.
    const QImage& qimage() const { return Plain(); }
    // The sharpest pixels for a device pixel ratio: the double-size picture above 1 when there is
    // one of exactly twice the natural size, else the plain one. For the platform layer only.
    const QImage& PixelsFor(double ratio) const;
#endif
    // Whether the pixels of either size are decoded at the moment (tests, memory figures).
    bool HasDecodedPixels() const { return m_image != nullptr; }
    bool HasDecodedDoubleSize() const { return m_double != nullptr; }

#if defined(_WIN32)
    // For the platform layer: a premultiplied-ARGB DIB section of the sharpest pixels for a device
    // ratio (the double-size picture above 1 when there is one of exactly twice the natural size),
    // decoded now if they were not; null when there are none.
    HBITMAP BitmapFor(double ratio) const;

private:
    struct Pixels; // decoded pixels, the backend's own
    Image();
    const Pixels* Plain() const;
    UINT m_width = 0;
    UINT m_height = 0;
    PngSource m_source;
    mutable std::unique_ptr<Pixels> m_image;
    PngSource m_doubleSource;
    mutable bool m_doubleMissing = false;
    mutable std::unique_ptr<Pixels> m_double;
#else
private:
    explicit Image(QImage image);
    Image(UINT width, UINT height, PngSource source);
    const QImage& Plain() const;
    QSize NaturalSize() const;

    UINT m_width = 0; // the natural size, known without the pixels
    UINT m_height = 0;
    PngSource m_source;
    mutable std::unique_ptr<QImage> m_image;
    PngSource m_doubleSource;
    mutable bool m_doubleMissing = false;
    mutable std::unique_ptr<QImage> m_double;
#endif
};
