#include "platform/gdi/Image.h"

#include "platform/gdi/qt/DeviceRatio.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace {

// A skin picture is a few hundred pixels a side. A header that claims more than this is refused
// before anything is allocated for its pixels: an edited skin must not take the program's memory.
constexpr qint64 kMaxPixels = 4096LL * 4096;

// The reader of a PNG stream and nothing else (see ReadPng), and the size its header gives when it
// is one this program takes; invalid otherwise.
QSize AcceptedPngSize(QImageReader& reader) {
    reader.setFormat("PNG");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.canRead() ? reader.size() : QSize();
    return size.isValid() && qint64(size.width()) * size.height() <= kMaxPixels ? size : QSize();
}

// A buffer over bytes that stay where they are.
class ByteStream {
public:
    explicit ByteStream(std::span<const std::uint8_t> bytes)
        : m_data(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<qsizetype>(bytes.size()))),
          m_buffer(&m_data) {
        m_buffer.open(QIODevice::ReadOnly);
    }
    QIODevice& Device() { return m_buffer; }

private:
    QByteArray m_data;
    QBuffer m_buffer;
};

QImage DecodePng(std::span<const std::uint8_t> bytes) {
    ByteStream stream(bytes);
    const QImage decoded = ReadPng(stream.Device());
    if (decoded.isNull()) {
        return decoded;
    }
    return decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Only PNG is a picture here: naming the format and turning off detection keeps other decoders
// from guessing, and the other image plugins (and the libraries behind them) from loading at all;
// a format named with detection on still loads every plugin to ask it. canRead looks at the
// signature only, so other bytes never reach the decoder (nor its warnings); a header that claims
// too many pixels is refused before anything is allocated for them.
QImage ReadPng(QIODevice& device) {
    QImageReader reader(&device);
    return AcceptedPngSize(reader).isValid() ? reader.read() : QImage();
}

Image::Image(QImage image)
    : m_width(static_cast<UINT>(image.width())), m_height(static_cast<UINT>(image.height())),
      m_image(std::make_unique<QImage>(std::move(image))) {}

Image::Image(UINT width, UINT height, PngSource source)
    : m_width(width), m_height(height), m_source(std::move(source)) {}

Image::~Image() = default;

std::unique_ptr<Image> Image::FromPng(std::span<const std::uint8_t> bytes) {
    return std::unique_ptr<Image>(new Image(DecodePng(bytes)));
}

std::unique_ptr<Image> Image::FromPngHeader(std::span<const std::uint8_t> bytes, PngSource source) {
    ByteStream stream(bytes);
    QImageReader reader(&stream.Device());
    const QSize size = AcceptedPngSize(reader);
    if (!size.isValid() || !source) {
        return std::unique_ptr<Image>(new Image(QImage()));
    }
    return std::unique_ptr<Image>(
        new Image(static_cast<UINT>(size.width()), static_cast<UINT>(size.height()), std::move(source)));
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

QSize Image::NaturalSize() const {
    return QSize(static_cast<int>(m_width), static_cast<int>(m_height));
}

const QImage& Image::Plain() const {
    if (m_image == nullptr) {
        const std::optional<std::vector<std::uint8_t>> bytes = m_source ? m_source() : std::nullopt;
        QImage decoded = bytes ? DecodePng(*bytes) : QImage();
        // The pixels must be the ones the size was taken from; anything else draws nothing.
        m_image = std::make_unique<QImage>(decoded.size() == NaturalSize() ? std::move(decoded) : QImage());
    }
    return *m_image;
}

void Image::DecodeForDisplay() const {
    PixelsFor(DisplayDeviceRatio());
}

const QImage& Image::PixelsFor(double ratio) const {
    if (ratio <= 1 || NaturalSize().isEmpty() || m_doubleMissing || !m_doubleSource) {
        return Plain();
    }
    if (m_double == nullptr) {
        const std::optional<std::vector<std::uint8_t>> bytes = m_doubleSource();
        QImage decoded = bytes ? DecodePng(*bytes) : QImage();
        // Anything but exactly twice the natural size would move the skin's pixels: not used, and
        // a missing or broken picture is not looked for again.
        if (decoded.isNull() || decoded.size() != NaturalSize() * 2) {
            m_doubleMissing = true;
            return Plain();
        }
        decoded.setDevicePixelRatio(2);
        m_double = std::make_unique<QImage>(std::move(decoded));
    }
    return *m_double;
}
