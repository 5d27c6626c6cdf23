#include "platform/gdi/CBitmap.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/win32/DibPixels.h"
#include "platform/gdi/win32/DisplayRatio.h"

#include <cmath>

bool CBitmap::IsCreated() const {
    return GetSafeHandle() != nullptr;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    // Every bitmap of this layer is a premultiplied-ARGB DIB section, whatever context it is meant
    // for, so that pictures blend by their alpha and copies keep it; it has the device ratio of
    // that context, so a picture composed here keeps the screen's full resolution.
    if (IsCreated() || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return FALSE;
    }
    double ratio = dc != nullptr ? dc->DeviceRatio() : DisplayRatio();
    if (!(ratio > 0)) {
        ratio = 1;
    }
    const int pixelWidth = static_cast<int>(std::ceil(width * ratio));
    const int pixelHeight = static_cast<int>(std::ceil(height * ratio));
    HBITMAP bitmap = CreateArgbDib(pixelWidth, pixelHeight, nullptr);
    if (bitmap == nullptr) {
        return FALSE;
    }
    m_ratio = ratio;
    AdoptHandle(bitmap, true);
    return TRUE;
}

BOOL CBitmap::DeleteObject() {
    if (!ReleaseHandle()) {
        return FALSE;
    }
    m_ratio = 1;
    return TRUE;
}

SIZE CBitmap::GetSize() const {
    BITMAP info{};
    if (!IsCreated() || ::GetObjectW(GetSafeHandle(), sizeof(info), &info) == 0) {
        return {};
    }
    if (m_ratio == 1) {
        return {info.bmWidth, info.bmHeight};
    }
    // The pixel size was rounded up from the logical size, by less than one pixel.
    return {static_cast<LONG>(std::floor(info.bmWidth / m_ratio + 1e-6)),
            static_cast<LONG>(std::floor(info.bmHeight / m_ratio + 1e-6))};
}

CBitmap* CBitmap::FromHandle(HBITMAP handle) {
    CGdiObject* object = CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(handle));
    return object != nullptr && object->GetKind() == Kind::Bitmap ? static_cast<CBitmap*>(object) : nullptr;
}
