#pragma once

// A brush: the fill of FillRect, FrameRect and Ellipse. Solid or null (hollow).

#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiTypes.h"

class CBrush : public CGdiObject {
public:
    CBrush() : CGdiObject(Kind::Brush) {}
    explicit CBrush(COLORREF color);

    BOOL CreateSolidBrush(COLORREF color);
    HBRUSH GetSafeHandle() const { return reinterpret_cast<HBRUSH>(CGdiObject::GetSafeHandle()); }
    operator HBRUSH() const { return GetSafeHandle(); }
    // The object of a handle, null when the handle names no living brush.
    static CBrush* FromHandle(HBRUSH handle);
    bool IsCreated() const override { return m_created; }
    BOOL DeleteObject() override;

    bool IsNull() const { return m_style == BS_NULL; }
    COLORREF GetColor() const { return m_color; }

    // The process-wide stock brushes (WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH); null for any other id.
    static CBrush* FromStock(int stockId);

private:
#if !defined(_WIN32)
    friend CBrush* GetSysColorBrush(int index);
#endif
    CBrush(UINT style, COLORREF color);

    bool m_created = false;
    UINT m_style = BS_SOLID;
    COLORREF m_color = 0;
};
