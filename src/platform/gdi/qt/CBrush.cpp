/*
 * Brushes here hold only a style and a colour; nothing is allocated, so creating and deleting just
 * flip m_created. Colours keep their low 24 bits. Stock brushes are function-local statics built
 * on first use that live for the whole process.
 */
#include "platform/gdi/CBrush.h"

#include "platform/gdi/SystemMetrics.h"

CBrush::CBrush(COLORREF color) : CGdiObject(Kind::Brush) {
    CreateSolidBrush(color);
}

// Makes an already-created brush of any style, which the hollow stock brush needs.
CBrush::CBrush(UINT style, COLORREF color)
    : CGdiObject(Kind::Brush), m_created(true), m_style(style), m_color(color & 0x00FFFFFF) {}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    // A brush is created once; a second Create fails until DeleteObject.
    if (m_created) {
        return FALSE;
    }
    m_style = BS_SOLID;
    m_color = color & 0x00FFFFFF;
    m_created = true;
    return TRUE;
}

BOOL CBrush::DeleteObject() {
    if (!m_created) {
        return FALSE;
    }
    m_created = false;
    return TRUE;
}

CBrush* CBrush::FromStock(int stockId) {
    static CBrush whiteBrush(RGB(255, 255, 255));
    static CBrush blackBrush(RGB(0, 0, 0));
    static CBrush nullBrush(BS_NULL, 0);
    switch (stockId) {
    case WHITE_BRUSH:
        return &whiteBrush;
    case BLACK_BRUSH:
        return &blackBrush;
    case NULL_BRUSH:
        return &nullBrush;
    default:
        return nullptr;
    }
}

// The handle must name a living object of the brush kind; a pen's handle gives null here.
CBrush* CBrush::FromHandle(HBRUSH handle) {
    CGdiObject* object = CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(handle));
    return object != nullptr && object->GetKind() == Kind::Brush ? static_cast<CBrush*>(object) : nullptr;
}
