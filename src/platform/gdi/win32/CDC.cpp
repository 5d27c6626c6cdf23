#include "platform/gdi/CDC.h"

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/EdgeLines.h"
#include "platform/gdi/Image.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gdi/TextCapture.h"
#include "platform/gdi/win32/ContextBitmaps.h"
#include "platform/gdi/win32/DibPixels.h"
#include "platform/gdi/win32/DisplayRatio.h"
#include "platform/gdi/win32/GdiPlusSession.h"

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A context is the system's HDC. What the layer adds lives beside the handle and is shared by
// every object on it: whether it was made here (and so is deleted here), the bitmap a new memory
// context holds, and the device ratio a memory context was made with. Logical coordinates are
// the skin's pixels; a context whose pixels are denser scales them by a world transform, so
// text, lines and fills are drawn at the device's resolution.
struct CDC::Impl {
    HDC hdc = nullptr;
    bool owned = false;
    HGDIOBJ firstBitmap = nullptr;
    double ratio = 1; // of a memory context: that of what it was made compatible with
    double applied = 1; // the scale the world transform holds
    // A context the system lent (a paint cycle's, an erase request's) goes back to the system's
    // drawing as it came: its transform and origins as they were before the scale.
    struct Lent {
        int graphicsMode;
        XFORM transform;
        POINT viewport;
        POINT window;
    };
    std::optional<Lent> lent;
    int dpiX = DisplayDevice::LogPixelsX();
    int dpiY = DisplayDevice::LogPixelsY();
    bool palette = DisplayDevice::IsPaletteDevice();

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl();

    bool IsMemory() const { return ::GetObjectType(hdc) == OBJ_MEMDC; }

    double Ratio() const {
        if (hdc == nullptr) {
            return ratio;
        }
        if (CBitmap* bitmap = CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(hdc, OBJ_BITMAP)))) {
            return bitmap->DeviceRatio();
        }
        if (IsMemory()) {
            return ratio;
        }
        HWND window = ::WindowFromDC(hdc);
        return window != nullptr ? WindowRatio(window) : 1.0;
    }

    void RememberLent() {
        Lent state{::GetGraphicsMode(hdc), XFORM{1, 0, 0, 1, 0, 0}, POINT{}, POINT{}};
        ::GetWorldTransform(hdc, &state.transform);
        ::GetViewportOrgEx(hdc, &state.viewport);
        ::GetWindowOrgEx(hdc, &state.window);
        lent = state;
    }

    void GiveBackLent() {
        if (!lent || ::GetObjectType(hdc) == 0) {
            return;
        }
        ::SetGraphicsMode(hdc, GM_ADVANCED);
        ::SetWorldTransform(hdc, &lent->transform);
        ::SetGraphicsMode(hdc, lent->graphicsMode);
        ::SetViewportOrgEx(hdc, lent->viewport.x, lent->viewport.y, nullptr);
        ::SetWindowOrgEx(hdc, lent->window.x, lent->window.y, nullptr);
    }

    // Sets the world transform to the context's ratio; a context at 1 is left as the system made it.
    void ApplyRatio() {
        const double wanted = Ratio();
        if (hdc == nullptr || wanted == applied) {
            return;
        }
        POINT viewport = ViewportOrg();
        POINT window = WindowOrg();
        ::SetGraphicsMode(hdc, GM_ADVANCED);
        const XFORM scale{static_cast<FLOAT>(wanted), 0, 0, static_cast<FLOAT>(wanted), 0, 0};
        ::SetWorldTransform(hdc, &scale);
        if (wanted == 1) {
            ::SetGraphicsMode(hdc, GM_COMPATIBLE);
        }
        applied = wanted;
        SetViewportOrg(viewport);
        SetWindowOrg(window);
    }

    int Scaled(LONG value) const { return static_cast<int>(std::lround(value * applied)); }
    LONG Unscaled(LONG value) const { return static_cast<LONG>(std::lround(value / applied)); }

    // Origins in logical pixels; the system holds them in device pixels (viewport) and in the
    // scaled page space (window).
    POINT ViewportOrg() const {
        POINT point{};
        ::GetViewportOrgEx(hdc, &point);
        return {Unscaled(point.x), Unscaled(point.y)};
    }
    POINT WindowOrg() const {
        POINT point{};
        ::GetWindowOrgEx(hdc, &point);
        return {Unscaled(point.x), Unscaled(point.y)};
    }
    void SetViewportOrg(POINT point) const { ::SetViewportOrgEx(hdc, Scaled(point.x), Scaled(point.y), nullptr); }
    void SetWindowOrg(POINT point) const { ::SetWindowOrgEx(hdc, Scaled(point.x), Scaled(point.y), nullptr); }
};

namespace {

// Every living context object, and the shared state of every handle one of them holds, so that
// a handle can be turned back into its object and a second object on a handle shares the first
// one's state.
struct DcRegistry {
    std::mutex mutex;
    std::unordered_set<CDC*> objects;
    std::unordered_map<HDC, std::weak_ptr<void>> states; // of CDC::Impl
    // The bitmap each memory context of the layer was made with, once it has held another.
    std::unordered_map<HDC, HGDIOBJ> firstBitmaps;
    // Objects made for handles that the system gave (an owner-draw request's), one a handle;
    // dropped once their handle is gone.
    std::unordered_map<HDC, std::unique_ptr<CDC>> temporaries;
};

DcRegistry& Contexts() {
    static DcRegistry* registry = new DcRegistry;
    return *registry;
}

bool IsContext(HDC handle) {
    switch (::GetObjectType(handle)) {
    case OBJ_DC:
    case OBJ_MEMDC:
    case OBJ_ENHMETADC:
    case OBJ_METADC:
        return true;
    default:
        return false;
    }
}

RECT Normalized(int left, int top, int right, int bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

bool IsEmpty(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// The margin around a shape's box that its outline may reach, in device pixels.
int OutlineMargin(HDC dc) {
    LOGPEN pen{};
    ::GetObjectW(::GetCurrentObject(dc, OBJ_PEN), sizeof(pen), &pen);
    XFORM transform{1, 0, 0, 1, 0, 0};
    ::GetWorldTransform(dc, &transform);
    return static_cast<int>(std::ceil(pen.lopnWidth.x * std::max(1.0F, transform.eM11))) + 2;
}

// A solid fill of a logical rectangle in one colour, opaque on a DIB.
void Fill(HDC dc, const RECT& rect, COLORREF color) {
    if (dc == nullptr || IsEmpty(rect)) {
        return;
    }
    std::optional<DibView> dib = SelectedDib(dc);
    std::optional<OpaqueDrawing> opaque;
    if (dib) {
        opaque.emplace(dc, DeviceBox(dc, rect, 1, *dib));
    }
    const COLORREF old = ::SetBkColor(dc, color & 0x00FFFFFF);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}

} // namespace

void DeselectBitmapFromContexts(HGDIOBJ bitmap) {
    DcRegistry& registry = Contexts();
    std::lock_guard lock(registry.mutex);
    for (const auto& [handle, first] : registry.firstBitmaps) {
        if (::GetCurrentObject(handle, OBJ_BITMAP) == bitmap) {
            ::SelectObject(handle, first);
        }
    }
}

CDC::Impl::~Impl() {
    if (!owned) {
        GiveBackLent();
    }
    {
        DcRegistry& registry = Contexts();
        std::lock_guard lock(registry.mutex);
        const auto found = registry.states.find(hdc);
        if (found != registry.states.end() && found->second.expired()) {
            registry.states.erase(found);
        }
    }
    if (firstBitmap != nullptr) {
        DcRegistry& registry = Contexts();
        std::lock_guard lock(registry.mutex);
        registry.firstBitmaps.erase(hdc);
    }
    if (owned && hdc != nullptr) {
        ::SelectObject(hdc, firstBitmap);
        ::DeleteDC(hdc);
    }
}

CDC::CDC() : m_impl(std::make_shared<Impl>()) {
    DcRegistry& registry = Contexts();
    std::lock_guard lock(registry.mutex);
    registry.objects.insert(this);
}

CDC::~CDC() {
    DcRegistry& registry = Contexts();
    std::lock_guard lock(registry.mutex);
    registry.objects.erase(this);
}

HDC CDC::OwnHandle() const {
    return m_impl->hdc;
}

CDC* CDC::FromHandle(HDC handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    DcRegistry& registry = Contexts();
    std::unique_lock lock(registry.mutex);
    for (CDC* dc : registry.objects) {
        if (dc->m_hDC == handle) {
            return dc;
        }
    }
    if (!IsContext(handle)) {
        return nullptr;
    }
    // A context the system made (owner-draw, a paint cycle of a window this layer did not make).
    // Forget the objects of handles that are gone first, so they do not pile up.
    std::vector<std::unique_ptr<CDC>> gone;
    for (auto it = registry.temporaries.begin(); it != registry.temporaries.end();) {
        if (!IsContext(it->first)) {
            gone.push_back(std::move(it->second));
            it = registry.temporaries.erase(it);
        } else {
            ++it;
        }
    }
    lock.unlock();
    gone.clear();
    auto temporary = std::make_unique<CDC>();
    temporary->Attach(handle);
    CDC* result = temporary.get();
    lock.lock();
    registry.temporaries[handle] = std::move(temporary);
    return result;
}

BOOL CDC::Attach(HDC handle) {
    if (handle == nullptr || !IsContext(handle)) {
        return FALSE;
    }
    std::shared_ptr<Impl> shared;
    {
        DcRegistry& registry = Contexts();
        std::lock_guard lock(registry.mutex);
        const auto found = registry.states.find(handle);
        if (found != registry.states.end()) {
            shared = std::static_pointer_cast<Impl>(found->second.lock());
        }
    }
    if (shared == nullptr) {
        shared = std::make_shared<Impl>();
        shared->hdc = handle;
        // Only a context that the scale changes has anything to give back: at 1 nothing differs.
        if (shared->Ratio() != 1) {
            shared->RememberLent();
        }
        shared->ApplyRatio();
        DcRegistry& registry = Contexts();
        std::lock_guard lock(registry.mutex);
        registry.states[handle] = shared;
    }
    m_impl = std::move(shared);
    m_hDC = handle;
    return TRUE;
}

HDC CDC::Detach() {
    const HDC attached = m_hDC;
    m_impl = std::make_shared<Impl>();
    m_hDC = nullptr;
    return attached;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (m_impl->hdc != nullptr) {
        return FALSE;
    }
    HDC memory = ::CreateCompatibleDC(dc != nullptr ? dc->m_impl->hdc : nullptr);
    if (memory == nullptr) {
        return FALSE;
    }
    auto state = std::make_shared<Impl>();
    state->hdc = memory;
    state->owned = true;
    state->ratio = dc != nullptr ? dc->DeviceRatio() : DisplayRatio();
    if (dc != nullptr) {
        state->dpiX = dc->m_impl->dpiX;
        state->dpiY = dc->m_impl->dpiY;
        state->palette = dc->m_impl->palette;
    }
    // The layer's default font, the desktop's sans-serif, instead of the system's bitmap face.
    if (CFont* font = CFont::FromStock(SYSTEM_FONT)) {
        ::SelectObject(memory, font->GetSafeHandle());
    }
    {
        DcRegistry& registry = Contexts();
        std::lock_guard lock(registry.mutex);
        registry.states[memory] = state;
    }
    m_impl = std::move(state);
    m_hDC = memory;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    if (!m_impl->owned) {
        return FALSE;
    }
    m_impl = std::make_shared<Impl>();
    m_hDC = nullptr;
    return TRUE;
}

double CDC::DeviceRatio() const {
    return m_impl->Ratio();
}

CPen* CDC::SelectObject(CPen* pen) {
    if (m_impl->hdc == nullptr || pen == nullptr || !pen->IsCreated()) {
        return nullptr;
    }
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_impl->hdc, pen->GetSafeHandle())));
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (m_impl->hdc == nullptr || brush == nullptr || !brush->IsCreated()) {
        return nullptr;
    }
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_impl->hdc, brush->GetSafeHandle())));
}

CFont* CDC::SelectObject(CFont* font) {
    if (m_impl->hdc == nullptr || font == nullptr || !font->IsCreated()) {
        return nullptr;
    }
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_impl->hdc, font->GetSafeHandle())));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    // Only a memory context holds a bitmap. Selecting "none" (the null the first selection
    // returned) puts the context back to the bitmap it was made with, drawing nowhere.
    if (m_impl->hdc == nullptr || !m_impl->IsMemory()) {
        return nullptr;
    }
    if (bitmap != nullptr && !bitmap->IsCreated()) {
        return nullptr;
    }
    HGDIOBJ wanted = bitmap != nullptr ? bitmap->GetSafeHandle() : m_impl->firstBitmap;
    if (wanted == nullptr) {
        return nullptr;
    }
    HGDIOBJ previous = ::SelectObject(m_impl->hdc, wanted);
    if (previous == nullptr) {
        return nullptr;
    }
    if (m_impl->firstBitmap == nullptr) {
        m_impl->firstBitmap = previous;
        DcRegistry& registry = Contexts();
        std::lock_guard lock(registry.mutex);
        registry.firstBitmaps[m_impl->hdc] = previous;
    }
    m_impl->ApplyRatio();
    return CBitmap::FromHandle(static_cast<HBITMAP>(previous));
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    switch (object->GetKind()) {
    case CGdiObject::Kind::Pen:
        return SelectObject(static_cast<CPen*>(object));
    case CGdiObject::Kind::Brush:
        return SelectObject(static_cast<CBrush*>(object));
    case CGdiObject::Kind::Font:
        return SelectObject(static_cast<CFont*>(object));
    case CGdiObject::Kind::Bitmap:
        return SelectObject(static_cast<CBitmap*>(object));
    case CGdiObject::Kind::Region:
        return nullptr;
    }
    return nullptr;
}

CPen* CDC::GetCurrentPen() const {
    return m_impl->hdc != nullptr ? CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_impl->hdc, OBJ_PEN)))
                                  : nullptr;
}

CBrush* CDC::GetCurrentBrush() const {
    return m_impl->hdc != nullptr
               ? CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_impl->hdc, OBJ_BRUSH)))
               : nullptr;
}

CFont* CDC::GetCurrentFont() const {
    return m_impl->hdc != nullptr ? CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_impl->hdc, OBJ_FONT)))
                                  : nullptr;
}

CBitmap* CDC::GetCurrentBitmap() const {
    return m_impl->hdc != nullptr
               ? CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_impl->hdc, OBJ_BITMAP)))
               : nullptr;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    return m_impl->hdc != nullptr ? ::SetTextColor(m_impl->hdc, color & 0x00FFFFFF) : 0;
}

COLORREF CDC::GetTextColor() const {
    return m_impl->hdc != nullptr ? ::GetTextColor(m_impl->hdc) : 0;
}

int CDC::SetBkMode(int mode) {
    if (m_impl->hdc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) {
        return 0;
    }
    return ::SetBkMode(m_impl->hdc, mode);
}

int CDC::GetBkMode() const {
    return m_impl->hdc != nullptr ? ::GetBkMode(m_impl->hdc) : OPAQUE;
}

UINT CDC::SetTextAlign(UINT align) {
    return m_impl->hdc != nullptr ? ::SetTextAlign(m_impl->hdc, align) : 0;
}

UINT CDC::GetTextAlign() const {
    return m_impl->hdc != nullptr ? ::GetTextAlign(m_impl->hdc) : 0;
}

POINT CDC::SetViewportOrg(int x, int y) {
    if (m_impl->hdc == nullptr) {
        return {};
    }
    const POINT previous = m_impl->ViewportOrg();
    m_impl->SetViewportOrg({x, y});
    return previous;
}

POINT CDC::GetViewportOrg() const {
    return m_impl->hdc != nullptr ? m_impl->ViewportOrg() : POINT{};
}

POINT CDC::SetWindowOrg(int x, int y) {
    if (m_impl->hdc == nullptr) {
        return {};
    }
    const POINT previous = m_impl->WindowOrg();
    m_impl->SetWindowOrg({x, y});
    return previous;
}

POINT CDC::GetWindowOrg() const {
    return m_impl->hdc != nullptr ? m_impl->WindowOrg() : POINT{};
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    if (m_impl->hdc == nullptr) {
        return RGN_ERROR;
    }
    const RECT rect = Normalized(left, top, right, bottom);
    return ::IntersectClipRect(m_impl->hdc, rect.left, rect.top, rect.right, rect.bottom);
}

int CDC::GetDeviceCaps(int index) const {
    const bool palette = m_impl->palette;
    switch (index) {
    case LOGPIXELSX:
        return m_impl->dpiX;
    case LOGPIXELSY:
        return m_impl->dpiY;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | (palette ? RC_PALETTE : 0);
    case BITSPIXEL:
        return palette ? 8 : 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return palette ? 20 : -1;
    case SIZEPALETTE:
        return palette ? 256 : 0;
    case HORZRES:
    case VERTRES:
        if (m_impl->hdc != nullptr && m_impl->IsMemory()) {
            const CBitmap* bitmap = GetCurrentBitmap();
            const SIZE size = bitmap != nullptr ? bitmap->GetSize() : SIZE{1, 1};
            return index == HORZRES ? size.cx : size.cy;
        }
        return ::GetSystemMetrics(index == HORZRES ? SM_CXSCREEN : SM_CYSCREEN);
    default:
        return 0;
    }
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop) {
    if (rop != SRCCOPY || m_impl->hdc == nullptr || source == nullptr || source->m_impl->hdc == nullptr) {
        return FALSE;
    }
    if (width <= 0 || height <= 0) {
        return TRUE;
    }
    // Between two 32-bit sections the copy takes the alpha byte with the colours. Between
    // contexts of different ratios the system scales; smoothly then rather than dropping pixels.
    if (source->DeviceRatio() != DeviceRatio()) {
        ::SetStretchBltMode(m_impl->hdc, HALFTONE);
        ::SetBrushOrgEx(m_impl->hdc, 0, 0, nullptr);
    }
    return ::BitBlt(m_impl->hdc, x, y, width, height, source->m_impl->hdc, xSource, ySource, SRCCOPY);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color) {
    const RECT r = Normalized(rect.left, rect.top, rect.right, rect.bottom);
    Fill(m_impl->hdc, r, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    const RECT r = Normalized(x, y, x + cx, y + cy);
    Fill(m_impl->hdc, r, color);
}

void CDC::FillRect(const RECT& rect, CBrush* brush) {
    if (brush == nullptr || !brush->IsCreated() || brush->IsNull()) {
        return;
    }
    Fill(m_impl->hdc, rect, brush->GetColor());
}

void CDC::FrameRect(const RECT& rect, CBrush* brush) {
    if (brush == nullptr || !brush->IsCreated() || brush->IsNull() || IsEmpty(rect)) {
        return;
    }
    const COLORREF color = brush->GetColor();
    Fill(m_impl->hdc, {rect.left, rect.top, rect.right, rect.top + 1}, color);
    Fill(m_impl->hdc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    Fill(m_impl->hdc, {rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    Fill(m_impl->hdc, {rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags) {
    if (rect == nullptr) {
        return FALSE;
    }
    // Drawn here rather than by the system's DrawEdge, whose lines would leave alpha 0 on a DIB.
    RECT inside{};
    for (const EdgeLine& line : EdgeLines(*rect, edge, flags, &inside)) {
        Fill(m_impl->hdc, line.rect, ::GetSysColor(line.colorRole));
    }
    if (flags & BF_MIDDLE) {
        Fill(m_impl->hdc, inside, ::GetSysColor(COLOR_3DFACE));
    }
    if (flags & BF_ADJUST) {
        *rect = inside;
    }
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    HDC dc = m_impl->hdc;
    if (dc == nullptr) {
        return FALSE;
    }
    const RECT r = Normalized(left, top, right, bottom);
    if (IsEmpty(r)) {
        return TRUE;
    }
    std::optional<DibView> dib = SelectedDib(dc);
    std::optional<OpaqueDrawing> opaque;
    if (dib) {
        opaque.emplace(dc, DeviceBox(dc, r, OutlineMargin(dc), *dib));
    }
    return ::Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

namespace {

bool IsFontBold(HDC dc) {
    LOGFONTW font{};
    return ::GetObjectW(::GetCurrentObject(dc, OBJ_FONT), sizeof font, &font) != 0 && font.lfWeight >= FW_BOLD;
}

} // namespace

BOOL CDC::TextOut(int x, int y, std::u16string_view text) {
    HDC dc = m_impl->hdc;
    if (dc == nullptr) {
        return FALSE;
    }
    if (TextCapture::IsActive()) {
        TextCapture::Record(text, false, IsFontBold(dc));
    }
    const auto* chars = reinterpret_cast<const wchar_t*>(text.data());
    const int count = static_cast<int>(text.size());
    const auto draw = [&](HDC target) { return ::TextOutW(target, x, y, chars, count); };
    std::optional<DibView> dib = SelectedDib(dc);
    if (!dib) {
        return draw(dc);
    }
    if (::GetBkMode(dc) == OPAQUE) {
        // The cell is filled: every pixel drawn is an opaque one.
        OpaqueDrawing opaque(dc, RECT{0, 0, dib->width, dib->height});
        return draw(dc);
    }
    return DrawTextBlended(dc, *dib, draw);
}

int CDC::DrawText(std::u16string_view text, RECT* rect, UINT format) {
    HDC dc = m_impl->hdc;
    if (dc == nullptr || rect == nullptr) {
        return 0;
    }
    // The text is the caller's and stays as it is.
    format &= ~static_cast<UINT>(DT_MODIFYSTRING);
    const auto* chars = reinterpret_cast<const wchar_t*>(text.data());
    const int count = static_cast<int>(text.size());
    const auto draw = [&](HDC target) { return ::DrawTextW(target, chars, count, rect, format); };
    if (count == 0 && (format & DT_CALCRECT) != 0) {
        // The system measures no text as one empty line; nothing has no size.
        rect->right = rect->left;
        rect->bottom = rect->top;
        return 0;
    }
    if ((format & DT_CALCRECT) == 0 && TextCapture::IsActive()) {
        TextCapture::Record(text, (format & DT_NOPREFIX) == 0, IsFontBold(dc));
    }
    std::optional<DibView> dib = (format & DT_CALCRECT) != 0 ? std::nullopt : SelectedDib(dc);
    if (!dib) {
        return draw(dc);
    }
    if (::GetBkMode(dc) == OPAQUE) {
        OpaqueDrawing opaque(dc, RECT{0, 0, dib->width, dib->height});
        return draw(dc);
    }
    return DrawTextBlended(dc, *dib, draw);
}

SIZE CDC::GetTextExtent(std::u16string_view text) const {
    SIZE size{};
    if (m_impl->hdc == nullptr) {
        return size;
    }
    ::GetTextExtentPoint32W(m_impl->hdc, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()),
                            &size);
    return size;
}

BOOL CDC::DrawImage(const Image& image, int x, int y) {
    return DrawImage(image, RECT{x, y, x + static_cast<LONG>(image.GetWidth()), y + static_cast<LONG>(image.GetHeight())});
}

BOOL CDC::DrawImage(const Image& image, const RECT& destination) {
    HDC dc = m_impl->hdc;
    if (dc == nullptr || image.GetWidth() == 0 || image.GetHeight() == 0) {
        return FALSE;
    }
    HBITMAP pixels = image.BitmapFor(DeviceRatio());
    BITMAP info{};
    if (pixels == nullptr || ::GetObjectW(pixels, sizeof(info), &info) == 0) {
        return FALSE;
    }
    const RECT target = Normalized(destination.left, destination.top, destination.right, destination.bottom);
    if (IsEmpty(target)) {
        return TRUE;
    }
    std::optional<DibView> dib = SelectedDib(dc);
    POINT device[2] = {{target.left, target.top}, {target.right, target.bottom}};
    ::LPtoDP(dc, device, 2);
    const int deviceWidth = device[1].x - device[0].x;
    const int deviceHeight = device[1].y - device[0].y;
    if (dib && (deviceWidth != info.bmWidth || deviceHeight != info.bmHeight) && EnsureGdiPlus()) {
        // Scaled: bilinear, straight on the section's premultiplied pixels, the edges clamped
        // rather than faded into what lies beyond the picture.
        Gdiplus::Bitmap surface(dib->width, dib->height, dib->width * 4, PixelFormat32bppPARGB,
                                reinterpret_cast<BYTE*>(dib->bits));
        Gdiplus::Bitmap picture(info.bmWidth, info.bmHeight, info.bmWidthBytes, PixelFormat32bppPARGB,
                                static_cast<BYTE*>(info.bmBits));
        Gdiplus::Graphics graphics(&surface);
        HRGN clip = ::CreateRectRgn(0, 0, 0, 0);
        if (::GetClipRgn(dc, clip) == 1) {
            Gdiplus::Region region(clip);
            graphics.SetClip(&region);
        }
        ::DeleteObject(clip);
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        Gdiplus::ImageAttributes attributes;
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        const Gdiplus::Status status =
            graphics.DrawImage(&picture, Gdiplus::Rect(device[0].x, device[0].y, deviceWidth, deviceHeight), 0, 0,
                               info.bmWidth, info.bmHeight, Gdiplus::UnitPixel, &attributes);
        return status == Gdiplus::Ok;
    }
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, pixels);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL done = ::AlphaBlend(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
                                   source, 0, 0, info.bmWidth, info.bmHeight, blend);
    ::SelectObject(source, old);
    ::DeleteDC(source);
    return done;
}
