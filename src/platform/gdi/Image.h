#pragma once

// A decoded picture of the skin. It owns its pixels, independent of the bytes it was decoded from.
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
class QIODevice;

// The picture a PNG stream holds, its pixels as stored; a null image when the bytes are not a PNG,
// cannot be decoded or claim more than 4096 x 4096 pixels. Every picture, icon and cursor of the
// program is read with it. For the platform layer only.
QImage ReadPng(QIODevice& device);

class Image {
public:
    // Never null: bytes that are not a decodable PNG, or a PNG of more than 4096 x 4096 pixels,
    // give an image of 0 x 0 pixels, which reports that size and draws nothing.
    static std::unique_ptr<Image> FromPng(std::span<const std::uint8_t> bytes);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    UINT GetWidth() const;
    UINT GetHeight() const;

    // Where the double-size PNG comes from when it is first needed (nullopt: there is none).
    using PngSource = std::function<std::optional<std::vector<std::uint8_t>>()>;
    void SetDoubleSizeSource(PngSource source);

    // Premultiplied ARGB, the format the drawing code blends fastest. For the platform layer only.
    const QImage& qimage() const { return *m_image; }
    // The sharpest pixels for a device pixel ratio: the double-size picture above 1 when there is
    // one of exactly twice the natural size, else the plain one. For the platform layer only.
    const QImage& PixelsFor(double ratio) const;
    // Whether the double-size picture has been decoded (tests, memory figures).
    bool HasDecodedDoubleSize() const { return m_double != nullptr; }

private:
    explicit Image(std::unique_ptr<QImage> image);

    std::unique_ptr<QImage> m_image;
    mutable PngSource m_doubleSource;
    mutable std::unique_ptr<QImage> m_double;
};
