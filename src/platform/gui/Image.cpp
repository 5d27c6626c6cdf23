#include "platform/gui/Image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace {

// A skin picture is a few hundred pixels a side. A header that claims more than this is refused
// before anything is allocated for its pixels: an edited skin must not take the program's memory.
constexpr qint64 kMaxPixels = 4096LL * 4096;

} // namespace

Image::Image(std::unique_ptr<QImage> image) : m_image(std::move(image)) {}

Image::~Image() = default;

std::unique_ptr<Image> Image::FromPng(std::span<const std::uint8_t> bytes) {
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Only PNG is a picture here: naming the format keeps other decoders from guessing.
    QImageReader reader(&buffer, "PNG");
    reader.setAutoDetectImageFormat(false);
    // canRead looks at the signature only, so other bytes never reach the decoder (nor its warnings).
    const QSize size = reader.canRead() ? reader.size() : QSize();
    const bool fits = size.isValid() && qint64(size.width()) * size.height() <= kMaxPixels;
    const QImage decoded = fits ? reader.read() : QImage();
    if (decoded.isNull()) {
        return std::unique_ptr<Image>(new Image(std::make_unique<QImage>()));
    }
    return std::unique_ptr<Image>(
        new Image(std::make_unique<QImage>(decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied))));
}

UINT Image::GetWidth() const {
    return static_cast<UINT>(m_image->width());
}

UINT Image::GetHeight() const {
    return static_cast<UINT>(m_image->height());
}
