/*
 * Finds device pixel ratios and converts between logical and pixel sizes. MakeSurface builds a
 * surface whose pixel size is the logical size scaled up, and LogicalSize recovers the logical
 * size from the surface's stored ratio.
 */
#include "platform/gdi/qt/DeviceRatio.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

qreal DeviceRatioOf(const QWidget* widget) {
    if (widget == nullptr) {
        // A null widget falls back to the primary screen, or to 1.0 when there is no screen.
        return DisplayDeviceRatio();
    }
    return widget->devicePixelRatioF();
}

qreal DisplayDeviceRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

QImage MakeSurface(QSize logicalSize, qreal ratio) {
    if (logicalSize.isEmpty()) {
        return QImage();
    }
    // A zero or negative ratio is treated as 1.
    if (ratio <= 0) {
        ratio = 1;
    }
    // For example, 101x50 at ratio 1.5 gives 151.5x75, which rounds up to 152x75.
    const QSize pixels(static_cast<int>(std::ceil(logicalSize.width() * ratio)),
                       static_cast<int>(std::ceil(logicalSize.height() * ratio)));
    QImage surface(pixels, QImage::Format_ARGB32_Premultiplied);
    // If the allocation fails, the null image is returned without a ratio or fill.
    if (surface.isNull()) {
        return surface;
    }
    surface.setDevicePixelRatio(ratio);
    surface.fill(Qt::transparent);
    return surface;
}

QSize LogicalSize(const QImage& surface) {
    const qreal ratio = surface.devicePixelRatio();
    // Otherwise, for example 152 / 1.5 = 101.33 floors to 101; the 1e-6 stops a quotient that
    // should be whole, such as 2.9999999, from flooring one pixel short.
    if (ratio == 1) {
        return surface.size();
    }
    // The pixel size was rounded up from the logical size, by less than one pixel: rounding down
    // gives the logical size back for every ratio of at least 1.
    return QSize(static_cast<int>(std::floor(surface.width() / ratio + 1e-6)),
                 static_cast<int>(std::floor(surface.height() / ratio + 1e-6)));
}

// Edges can be fractional: (1, 1, 10, 10) at 1.5 gives (1.5, 1.5, 15, 15).
QRectF PixelRect(const QRect& logical, qreal ratio) {
    return QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                  logical.height() * ratio);
}
