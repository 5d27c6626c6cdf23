#pragma once

// A region of pixels: a window's shape, or a clip of a drawing context.

#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiTypes.h"

#include <memory>

class QRegion;

#if !defined(_WIN32)
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
#endif

class CRgn : public CGdiObject {
public:
    CRgn();
    ~CRgn() override;

    // A rectangle (right and bottom exclusive) whose corners are cut by ellipses of
    // ellipseWidth x ellipseHeight pixels.
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    BOOL DeleteObject() override;
#if defined(_WIN32)
    bool IsCreated() const override;
    HRGN GetSafeHandle() const { return reinterpret_cast<HRGN>(CGdiObject::GetSafeHandle()); }
    operator HRGN() const { return GetSafeHandle(); }
#else
    bool IsCreated() const override { return m_region != nullptr; }

    // For the platform layer: the pixels of the region.
    const QRegion* qregion() const { return m_region.get(); }

private:
    BOOL Adopt(QRegion region);

    std::unique_ptr<QRegion> m_region;
#endif
};
