#include "platform/gdi/CBitmap.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/qt/DeviceRatio.h"

#include <QImage>

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    // Every surface of this layer is premultiplied ARGB, whatever context it is meant for, and
    // has the device pixel ratio of that context: a picture composed here and copied to a window
    // keeps the screen's full resolution.
    if (m_image != nullptr || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return FALSE;
    }
    const qreal ratio = dc != nullptr ? dc->DeviceRatio() : DisplayDeviceRatio();
    auto image = std::make_shared<QImage>(MakeSurface(QSize(width, height), ratio));
    if (image->isNull()) {
        return FALSE;
    }
    m_image = std::move(image);
    return TRUE;
}

BOOL CBitmap::DeleteObject() {
    if (m_image == nullptr) {
        return FALSE;
    }
    m_image.reset();
    return TRUE;
}

SIZE CBitmap::GetSize() const {
    if (m_image == nullptr) {
        return {};
    }
    const QSize size = LogicalSize(*m_image);
    return {size.width(), size.height()};
}

CBitmap* CBitmap::FromHandle(HBITMAP handle) {
    CGdiObject* object = CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(handle));
    return object != nullptr && object->GetKind() == Kind::Bitmap ? static_cast<CBitmap*>(object) : nullptr;
}
