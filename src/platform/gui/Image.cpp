#include "platform/gui/Image.h"

#include <QByteArrayView>
#include <QImage>

namespace {

// Only PNG is a picture here: naming the format keeps other decoders from guessing.
QImage DecodePng(std::span<const std::uint8_t> bytes) {
    const QImage decoded = QImage::fromData(
        QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
        "PNG");
    if (decoded.isNull()) {
        return decoded;
    }
    return decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

Image::Image(std::unique_ptr<QImage> image) : m_image(std::move(image)) {}

Image::~Image() = default;

std::unique_ptr<Image> Image::FromPng(std::span<const std::uint8_t> bytes) {
    return std::unique_ptr<Image>(new Image(std::make_unique<QImage>(DecodePng(bytes))));
}

UINT Image::GetWidth() const {
    return static_cast<UINT>(m_image->width());
}

UINT Image::GetHeight() const {
    return static_cast<UINT>(m_image->height());
}

void Image::SetDoubleSizeSource(PngSource source) {
    m_doubleSource = std::move(source);
    m_double.reset();
}

const QImage& Image::PixelsFor(double ratio) const {
    if (ratio <= 1 || m_image->isNull()) {
        return *m_image;
    }
    if (m_double == nullptr && m_doubleSource) {
        const std::optional<std::vector<std::uint8_t>> bytes = m_doubleSource();
        m_doubleSource = nullptr; // one attempt: a missing or broken picture is not looked for again
        QImage decoded = bytes ? DecodePng(*bytes) : QImage();
        // Anything but exactly twice the natural size would move the skin's pixels: not used.
        if (!decoded.isNull() && decoded.size() == m_image->size() * 2) {
            decoded.setDevicePixelRatio(2);
            m_double = std::make_unique<QImage>(std::move(decoded));
        }
    }
    return m_double != nullptr ? *m_double : *m_image;
}
