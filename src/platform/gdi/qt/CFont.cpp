/*
 * Creates a font object from a LOGFONT description, keeping a copy of that description next to a
 * shared Qt font that FontMapper resolves from it. A font can be created only once until
 * DeleteObject clears it. SYSTEM_FONT and DEFAULT_GUI_FONT both lead to one static object built
 * from the system description. A handle is turned back into a CFont through the base registry,
 * with a kind check.
 */
#include "platform/gdi/CFont.h"

#include "platform/gdi/qt/FontMapper.h"
#include "platform/gdi/SystemMetrics.h"

#include <algorithm>

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont) {
    // A second create fails until DeleteObject has reset m_font; a null description fails too.
    if (m_font != nullptr || logFont == nullptr) {
        return FALSE;
    }
    m_logFont = *logFont;
    m_font = std::make_shared<const QFont>(FontMapper::ToQFont(m_logFont));
    return TRUE;
}

BOOL CFont::CreateStockObject(int stockId) {
    if (stockId != SYSTEM_FONT && stockId != DEFAULT_GUI_FONT) {
        return FALSE;
    }
    const LOGFONT system = FontMapper::SystemLogFont();
    return CreateFontIndirect(&system);
}

BOOL CFont::DeleteObject() {
    if (m_font == nullptr) {
        return FALSE;
    }
    m_font.reset();
    m_logFont = LOGFONT{};
    return TRUE;
}

int CFont::GetLogFont(LOGFONT* logFont) const {
    if (m_font == nullptr || logFont == nullptr) {
        return 0;
    }
    *logFont = m_logFont;
    // Reports the number of bytes copied; 0 means nothing was copied.
    return static_cast<int>(sizeof(LOGFONT));
}

CFont* CFont::FromStock(int stockId) {
    if (stockId != SYSTEM_FONT && stockId != DEFAULT_GUI_FONT) {
        return nullptr;
    }
    // Both stock ids share this single object, created from the system description on the first
    // request.
    static CFont systemFont;
    if (!systemFont.IsCreated()) {
        systemFont.CreateStockObject(SYSTEM_FONT);
    }
    return &systemFont;
}

CFont* CFont::FromHandle(HFONT handle) {
    CGdiObject* object = CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(handle));
    // The kind check keeps a pen or region handle from being cast to a font.
    return object != nullptr && object->GetKind() == Kind::Font ? static_cast<CFont*>(object) : nullptr;
}
