/*
 * Wraps system brushes: solid ones created and owned here, and three process-wide stock ones
 * borrowed from the system. The stored colour has its top byte cleared, so a brush made with a
 * high byte set reports plain RGB.
 */
#include "platform/gdi/CBrush.h"

CBrush::CBrush(COLORREF color) : CGdiObject(Kind::Brush) {
    CreateSolidBrush(color);
}

CBrush::CBrush(UINT style, COLORREF color) : CGdiObject(Kind::Brush), m_style(style), m_color(color & 0x00FFFFFF) {}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    // A brush that already holds a handle is not replaced; delete it first.
    if (m_created) {
        return FALSE;
    }
    HBRUSH brush = ::CreateSolidBrush(color & 0x00FFFFFF);
    if (brush == nullptr) {
        return FALSE;
    }
    m_style = BS_SOLID;
    m_color = color & 0x00FFFFFF;
    AdoptHandle(brush, true);
    m_created = true;
    return TRUE;
}

BOOL CBrush::DeleteObject() {
    if (!m_created || !ReleaseHandle()) {
        return FALSE;
    }
    m_created = false;
    return TRUE;
}

CBrush* CBrush::FromStock(int stockId) {
    // The system's own stock brushes, so that the brush a fresh context holds is one of these.
    const auto stock = [](int id, UINT style, COLORREF color) {
        auto* brush = new CBrush(style, color); // lives as long as the process, as the system's does
        brush->AdoptHandle(::GetStockObject(id), false);
        brush->m_created = true;
        return brush;
    };
    // All three are made together on the first call, whatever the id, and are never freed.
    static CBrush* whiteBrush = stock(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
    static CBrush* blackBrush = stock(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
    static CBrush* nullBrush = stock(NULL_BRUSH, BS_NULL, 0);
    switch (stockId) {
    case WHITE_BRUSH:
        return whiteBrush;
    case BLACK_BRUSH:
        return blackBrush;
    case NULL_BRUSH:
        return nullBrush;
    // Any other stock id has no wrapper here.
    default:
        return nullptr;
    }
}

CBrush* CBrush::FromHandle(HBRUSH handle) {
    // Null for handles unknown to the layer or registered as another kind, such as a pen.
    CGdiObject* object = CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(handle));
    return object != nullptr && object->GetKind() == Kind::Brush ? static_cast<CBrush*>(object) : nullptr;
}
