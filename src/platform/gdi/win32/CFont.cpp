#include "platform/gdi/CFont.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/SystemMetrics.h"

#include <cwchar>
#include <mutex>

namespace {

bool IsInstalled(const wchar_t* face) {
    LOGFONTW probe{};
    probe.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(probe.lfFaceName, face, LF_FACESIZE - 1);
    HDC screen = ::GetDC(nullptr);
    bool found = false;
    ::EnumFontFamiliesExW(
        screen, &probe,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool*>(found) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

// The face an empty Swiss request gets. The skin's layout was made for Arial's metrics: Arial,
// else the face metrically equal to it, else the desktop's message face. The font mapper alone
// would pick whatever face it likes best for "Swiss", which may be wider.
const wchar_t* SwissFace() {
    static const wchar_t* face = [] {
        static NONCLIENTMETRICSW metrics{};
        for (const wchar_t* candidate : {L"Arial", L"Liberation Sans"}) {
            if (IsInstalled(candidate)) {
                return candidate;
            }
        }
        metrics.cbSize = sizeof(metrics);
        if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
            return static_cast<const wchar_t*>(metrics.lfMessageFont.lfFaceName);
        }
        return L"";
    }();
    return face;
}

int VerticalResolution(CDC* dc) {
    return dc != nullptr ? dc->GetDeviceCaps(LOGPIXELSY) : DisplayDevice::LogPixelsY();
}

} // namespace

bool CFont::IsCreated() const {
    return GetSafeHandle() != nullptr;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont) {
    if (IsCreated() || logFont == nullptr) {
        return FALSE;
    }
    LOGFONT request = *logFont;
    if (request.lfFaceName[0] == L'\0' && (request.lfPitchAndFamily & 0xF0) == FF_SWISS) {
        wcsncpy(request.lfFaceName, SwissFace(), LF_FACESIZE - 1);
    }
    HFONT font = ::CreateFontIndirectW(&request);
    if (font == nullptr) {
        return FALSE;
    }
    m_logFont = *logFont;
    AdoptHandle(font, true);
    return TRUE;
}

BOOL CFont::CreatePointFont(int pointTenths, std::u16string_view faceName, CDC* dc) {
    LOGFONT logFont{};
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfHeight = pointTenths;
    const std::size_t length = std::min<std::size_t>(faceName.size(), LF_FACESIZE - 1);
    for (std::size_t i = 0; i < length; ++i) {
        logFont.lfFaceName[i] = static_cast<wchar_t>(faceName[i]);
    }
    return CreatePointFontIndirect(&logFont, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* logFont, CDC* dc) {
    if (logFont == nullptr) {
        return FALSE;
    }
    LOGFONT request = *logFont;
    request.lfHeight = -::MulDiv(logFont->lfHeight, VerticalResolution(dc), 720);
    return CreateFontIndirect(&request);
}

BOOL CFont::CreateStockObject(int stockId) {
    if (IsCreated() || (stockId != SYSTEM_FONT && stockId != DEFAULT_GUI_FONT)) {
        return FALSE;
    }
    // Both ids mean the desktop's sans-serif at 8 points here: the system's own SYSTEM_FONT is a
    // bold bitmap face no program shows any more.
    HGDIOBJ font = ::GetStockObject(DEFAULT_GUI_FONT);
    if (font == nullptr || ::GetObjectW(font, sizeof(m_logFont), &m_logFont) == 0) {
        return FALSE;
    }
    AdoptHandle(font, false);
    return TRUE;
}

BOOL CFont::DeleteObject() {
    if (!ReleaseHandle()) {
        return FALSE;
    }
    m_logFont = LOGFONT{};
    return TRUE;
}

int CFont::GetLogFont(LOGFONT* logFont) const {
    if (!IsCreated() || logFont == nullptr) {
        return 0;
    }
    *logFont = m_logFont;
    return static_cast<int>(sizeof(LOGFONT));
}

CFont* CFont::FromStock(int stockId) {
    if (stockId != SYSTEM_FONT && stockId != DEFAULT_GUI_FONT) {
        return nullptr;
    }
    static CFont* systemFont = [] {
        auto* font = new CFont; // lives as long as the process, as the system's object does
        font->CreateStockObject(DEFAULT_GUI_FONT);
        return font;
    }();
    return systemFont;
}

CFont* CFont::FromHandle(HFONT handle) {
    CGdiObject* object = CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(handle));
    return object != nullptr && object->GetKind() == Kind::Font ? static_cast<CFont*>(object) : nullptr;
}
