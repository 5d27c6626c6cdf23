/*
 * Wraps a GDI pen: CreatePen checks and normalises style, width and colour, makes the system pen
 * and registers it as owned through AdoptHandle. FromStock hands out three process-wide wrappers
 * around the system's stock pens, which never own their handles. FromHandle turns a handle back
 * into its wrapper through the shared registry and accepts only pens.
 */
#include "platform/gdi/CPen.h"

CPen::CPen(int style, int width, COLORREF color) : CGdiObject(Kind::Pen) {
    CreatePen(style, width, color);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    if (m_created) {
        return FALSE;
    }
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) {
        return FALSE;
    }
    m_style = style;
    m_width = width < 0 ? 0 : width;
    m_color = color & 0x00FFFFFF;
    HPEN pen = ::CreatePen(m_style, m_width, m_color);
    if (pen == nullptr) {
        return FALSE;
    }
    AdoptHandle(pen, true);
    m_created = true;
    return TRUE;
}

BOOL CPen::DeleteObject() {
    // Stock pens never own their handle, so ReleaseHandle refuses and they stay created.
    if (!m_created || !ReleaseHandle()) {
        return FALSE;
    }
    m_created = false;
    return TRUE;
}

CPen* CPen::FromStock(int stockId) {
    // The system's own stock pens, so that the pen a fresh context holds is one of these.
    const auto stock = [](int id, int style, COLORREF color) {
        auto* pen = new CPen; // lives as long as the process, as the system's object does
        pen->AdoptHandle(::GetStockObject(id), false);
        pen->m_style = style;
        pen->m_color = color;
        pen->m_created = true;
        return pen;
    };
    // All three are made on the first call, whatever id is asked for.
    static CPen* blackPen = stock(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    static CPen* whitePen = stock(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    static CPen* nullPen = stock(NULL_PEN, PS_NULL, 0);
    switch (stockId) {
    case BLACK_PEN:
        return blackPen;
    case WHITE_PEN:
        return whitePen;
    case NULL_PEN:
        return nullPen;
    default:
        return nullptr;
    }
}

CPen* CPen::FromHandle(HPEN handle) {
    CGdiObject* object = CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(handle));
    return object != nullptr && object->GetKind() == Kind::Pen ? static_cast<CPen*>(object) : nullptr;
}
