/*
 * Implements the device context on Qt. Each context's state lives in a shared Impl: copies of the
 * selected objects' values, colours, origins, clip and the QImage it draws on. Every drawing call
 * opens a QPainter through Impl::Begin, which applies the clip and origin, so callers pass logical
 * coordinates. Memory contexts get their surface from a selected bitmap, others through
 * AttachSurface. A handle is the CDC's own address, checked against a registry of live contexts;
 * Attach shares another context's Impl, so both see the same state.
 */
#include "platform/gdi/CDC.h"

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/EdgeLines.h"
#include "platform/gdi/qt/DeviceRatio.h"
#include "platform/gdi/qt/DrawTextLayout.h"
#include "platform/gdi/qt/GlyphCacheBound.h"
#include "platform/gdi/Image.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gdi/TextCapture.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Only the three colour bytes are read, so a set high byte in color has no effect.
QColor ToQColor(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// Every text measured or drawn comes through here, so that the glyph caches stay bounded.
QString TextToDraw(std::u16string_view text) {
    GlyphCacheBound::NoteText(QStringView(text.data(), static_cast<qsizetype>(text.size())));
    // QChar and char16_t have the same size, so the code units are reinterpreted; the QString
    // copies them.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// Turns RECT corners into origin and size. Right < left gives a negative width, so callers that
// accept either corner order normalize first.
QRect ToQRect(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

QRect ToQRect(const RECT& rect) {
    return ToQRect(rect.left, rect.top, rect.right, rect.bottom);
}

// Maps a region to IntersectClipRect's result codes: empty, one rectangle, or several.
int RegionType(const QRegion& region) {
    if (region.isEmpty()) {
        return NULLREGION;
    }
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The values a context copies from a pen at selection, so later changes to the pen do not reach
// the context.
struct PenDescription {
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
};

struct BrushDescription {
    bool hollow = false;
    COLORREF color = RGB(255, 255, 255);
};

// Held by shared pointer, so the Qt font outlives a CFont deleted while still selected.
struct FontDescription {
    std::shared_ptr<const QFont> font;
    LONG escapement = 0;
};

PenDescription DescriptionOf(const CPen& pen) {
    return {pen.GetStyle(), pen.GetWidth(), pen.GetColor()};
}

BrushDescription DescriptionOf(const CBrush& brush) {
    // A null-style brush becomes hollow, which Ellipse turns into no fill.
    return {brush.IsNull(), brush.GetColor()};
}

FontDescription DescriptionOf(const CFont& font) {
    LOGFONT logFont;
    font.GetLogFont(&logFont);
    // Only the escapement is taken from the description; everything else is already in the Qt
    // font.
    return {font.qfont(), logFont.lfEscapement};
}

QPen ToQPen(const PenDescription& logPen) {
    if (logPen.style == PS_NULL) {
        return QPen(Qt::NoPen);
    }
    QPen pen(ToQColor(logPen.color));
    // Widths 0 and 1 give a one-pixel cosmetic pen, which stays one device pixel thick under any
    // ratio; wider pens scale with the painter.
    pen.setWidth(std::max(1, logPen.width));
    pen.setCosmetic(logPen.width <= 1);
    // A flat cap leaves out a line's last pixel, as line drawing on this platform always did.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Styles other than dash and dot draw solid.
    if (logPen.style == PS_DASH) {
        pen.setStyle(Qt::DashLine);
    } else if (logPen.style == PS_DOT) {
        pen.setStyle(Qt::DotLine);
    }
    return pen;
}

// Everything a context remembers between calls. The object pointers answer SelectObject and
// GetCurrent*, while drawing reads only the copied descriptions.
struct Attributes {
    CPen* penObject = nullptr;
    PenDescription pen;
    CBrush* brushObject = nullptr;
    BrushDescription brush;
    CFont* fontObject = nullptr;
    FontDescription font;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT viewportOrg;
    POINT windowOrg;
    std::optional<QRegion> clip; // device coordinates
};

// A fresh context has the black pen, the white brush and the system font. These are static stock
// objects, so the pointers stay valid.
Attributes DefaultAttributes() {
    Attributes attributes;
    attributes.penObject = CPen::FromStock(BLACK_PEN);
    attributes.pen = DescriptionOf(*attributes.penObject);
    attributes.brushObject = CBrush::FromStock(WHITE_BRUSH);
    attributes.brush = DescriptionOf(*attributes.brushObject);
    attributes.fontObject = CFont::FromStock(SYSTEM_FONT);
    attributes.font = DescriptionOf(*attributes.fontObject);
    return attributes;
}

} // namespace

struct CDC::Impl {
    Attributes attributes = DefaultAttributes();
    // Not owned. It is either a selected bitmap's pixels, kept alive by bitmapPixels, or a surface
    // given to AttachSurface, which must outlive its use here.
    QImage* surface = nullptr;
    // Set by CreateCompatibleDC. Only memory contexts accept bitmaps and report their surface size
    // as HORZRES and VERTRES.
    bool memory = false;
    CBitmap* bitmapObject = nullptr;
    std::shared_ptr<QImage> bitmapPixels; // keeps a selected bitmap's pixels alive
    // Taken from the display when the Impl is made; CreateCompatibleDC overwrites them with its
    // reference context's values.
    int dpiX = DisplayDevice::LogPixelsX();
    int dpiY = DisplayDevice::LogPixelsY();
    bool palette = DisplayDevice::IsPaletteDevice();
    // The ratio of a memory context that has no bitmap yet, for the bitmaps made to match it.
    qreal ratio = 1;
    // Mutable so const helpers such as Begin can note a drawing; AttachSurface clears it.
    mutable bool drawn = false;

    // Device pixels per logical pixel of what this context draws on.
    qreal Ratio() const {
        return surface != nullptr && !surface->isNull() ? surface->devicePixelRatio() : ratio;
    }

    // Logical to device: device = logical + viewportOrg - windowOrg. With window origin (10, 0)
    // and viewport (0, 0), logical x 10 lands at device x 0.
    QPoint Offset() const {
        return QPoint(attributes.viewportOrg.x - attributes.windowOrg.x,
                      attributes.viewportOrg.y - attributes.windowOrg.y);
    }

    // A painter on the surface in logical coordinates with the clip applied; false when there is
    // nothing to draw on.
    bool Begin(QPainter& painter) const {
        // Qt applies the surface's device pixel ratio itself. The clip is set before the
        // translation, so it stays in device coordinates while drawing goes through Offset.
        if (surface == nullptr || surface->isNull() || !painter.begin(surface)) {
            return false;
        }
        // Set as soon as a painter opens, even when nothing then changes a pixel.
        drawn = true;
        if (attributes.clip.has_value()) {
            painter.setClipRegion(*attributes.clip);
        }
        painter.translate(Offset());
        return true;
    }

    // A copy of all of one surface onto all of another of the same size, density and format is
    // the same picture: the target takes the source's pixels by reference (a window showing a
    // composed face then holds it once, not twice). Whichever is drawn on next gets its own copy
    // then, as a picture always does. True when the copy was made so.
    bool SharesWholeSurface(const QImage& from, const QRect& sourceRect, const QRect& targetRect) const {
        // A clip, or a different size, format or ratio, would make the result differ from the
        // source, so those cases fall back to painting. A surface copied onto itself is left to
        // painting too.
        if (surface == nullptr || surface->isNull() || &from == surface || attributes.clip.has_value() ||
            from.size() != surface->size() || from.format() != surface->format() ||
            from.devicePixelRatio() != surface->devicePixelRatio()) {
            return false;
        }
        const QRect whole(QPoint(0, 0), LogicalSize(*surface));
        if (sourceRect != whole || targetRect != whole) {
            return false;
        }
        *surface = from;
        drawn = true;
        return true;
    }

    // With no font description, Qt's default font is used.
    QFont Font() const { return attributes.font.font != nullptr ? *attributes.font.font : QFont(); }

    QFontMetrics Metrics() const {
        // Measuring against the surface uses its resolution, so the metrics match what Begin's
        // painter draws.
        if (surface != nullptr && !surface->isNull()) {
            return QFontMetrics(Font(), surface);
        }
        return QFontMetrics(Font());
    }

    // Empty or inverted rects fill nothing. Each fill opens its own painter, so it gets the
    // current clip and origin.
    void Fill(const QRect& rect, COLORREF color) const {
        if (rect.isEmpty()) {
            return;
        }
        QPainter painter;
        if (!Begin(painter)) {
            return;
        }
        painter.fillRect(rect, ToQColor(color));
    }
};

namespace {

// Every living context object, so that a handle can be checked before it is turned back into one.
struct DcRegistry {
    std::mutex mutex;
    std::unordered_set<const CDC*> objects;
};

DcRegistry& LiveContexts() {
    // Never freed, so the registry stays usable by CDC destructors that run during static
    // destruction at exit.
    static DcRegistry* registry = new DcRegistry;
    return *registry;
}

} // namespace

// The handle is the object's address, registered so FromHandle can tell a living context from a
// stale handle.
CDC::CDC() : m_impl(std::make_shared<Impl>()) {
    m_hDC = OwnHandle();
    DcRegistry& registry = LiveContexts();
    std::lock_guard lock(registry.mutex);
    registry.objects.insert(this);
}

CDC::~CDC() {
    DcRegistry& registry = LiveContexts();
    std::lock_guard lock(registry.mutex);
    registry.objects.erase(this);
}

HDC CDC::OwnHandle() const {
    return reinterpret_cast<HDC>(const_cast<CDC*>(this));
}

// The pointer is not dereferenced; it is only looked up, and returned only when the registry holds
// it.
CDC* CDC::FromHandle(HDC handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    auto* dc = reinterpret_cast<CDC*>(handle);
    DcRegistry& registry = LiveContexts();
    std::lock_guard lock(registry.mutex);
    return registry.objects.count(dc) != 0 ? dc : nullptr;
}

// Shares the owner's Impl, so selections and drawing through either context show in both. m_hDC
// keeps the given handle for Detach to return.
BOOL CDC::Attach(HDC handle) {
    CDC* owner = FromHandle(handle);
    if (owner == nullptr) {
        return FALSE;
    }
    m_impl = owner->m_impl;
    m_hDC = handle;
    return TRUE;
}

// This object gets a fresh default state and its own handle again; the owner's Impl is untouched.
HDC CDC::Detach() {
    const HDC attached = m_hDC;
    m_impl = std::make_shared<Impl>();
    m_hDC = OwnHandle();
    return attached;
}

// Fails on a context that is already a memory context or has a surface. Only ratio, resolution and
// palette come from dc; no surface exists until a bitmap is selected. A bitmap made compatible
// with this context on a 2x screen therefore gets ratio 2.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (m_impl->memory || m_impl->surface != nullptr) {
        return FALSE;
    }
    m_impl->memory = true;
    m_impl->ratio = dc != nullptr ? dc->m_impl->Ratio() : DisplayDeviceRatio();
    if (dc != nullptr) {
        m_impl->dpiX = dc->m_impl->dpiX;
        m_impl->dpiY = dc->m_impl->dpiY;
        m_impl->palette = dc->m_impl->palette;
    }
    return TRUE;
}

// Replaces the whole state, dropping this context's reference to a selected bitmap's pixels; the
// CBitmap itself is not touched.
BOOL CDC::DeleteDC() {
    if (!m_impl->memory && m_impl->surface == nullptr) {
        return FALSE;
    }
    m_impl = std::make_shared<Impl>();
    m_hDC = OwnHandle();
    return TRUE;
}

double CDC::DeviceRatio() const {
    return m_impl->Ratio();
}

// Makes this a context drawing on surface. memory is cleared, so it no longer accepts bitmaps.
void CDC::AttachSurface(QImage* surface) {
    m_impl->memory = false;
    m_impl->surface = surface;
    m_impl->drawn = false;
}

bool CDC::HasDrawn() const {
    return m_impl->drawn;
}

QImage* CDC::Surface() const {
    return m_impl->surface;
}

CPen* CDC::SelectObject(CPen* pen) {
    // An uncreated or deleted pen is refused with null, and the selection stays as it was. The
    // pen's values are copied now, so a later change to the pen needs reselecting.
    if (pen == nullptr || !pen->IsCreated()) {
        return nullptr;
    }
    CPen* previous = m_impl->attributes.penObject;
    m_impl->attributes.penObject = pen;
    m_impl->attributes.pen = DescriptionOf(*pen);
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (brush == nullptr || !brush->IsCreated()) {
        return nullptr;
    }
    CBrush* previous = m_impl->attributes.brushObject;
    m_impl->attributes.brushObject = brush;
    m_impl->attributes.brush = DescriptionOf(*brush);
    return previous;
}

CFont* CDC::SelectObject(CFont* font) {
    if (font == nullptr || !font->IsCreated()) {
        return nullptr;
    }
    CFont* previous = m_impl->attributes.fontObject;
    m_impl->attributes.fontObject = font;
    m_impl->attributes.font = DescriptionOf(*font);
    return previous;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    // Only a memory context holds a bitmap. Selecting "none" (the null the first selection
    // returned) puts the context back to drawing nowhere.
    if (!m_impl->memory) {
        return nullptr;
    }
    if (bitmap != nullptr && !bitmap->IsCreated()) {
        return nullptr;
    }
    CBitmap* previous = m_impl->bitmapObject;
    m_impl->bitmapObject = bitmap;
    // Holds its own reference to the pixels, so deleting the CBitmap while it is selected does not
    // free the surface.
    m_impl->bitmapPixels = bitmap != nullptr ? bitmap->qimage() : nullptr;
    m_impl->surface = m_impl->bitmapPixels.get();
    return previous;
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    // Dispatches on the object's kind; regions cannot be selected here and give null.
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
    return m_impl->attributes.penObject;
}

CBrush* CDC::GetCurrentBrush() const {
    return m_impl->attributes.brushObject;
}

CFont* CDC::GetCurrentFont() const {
    return m_impl->attributes.fontObject;
}

CBitmap* CDC::GetCurrentBitmap() const {
    return m_impl->bitmapObject;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    // Stored with the high byte cleared; the previous colour is returned.
    return std::exchange(m_impl->attributes.textColor, color & 0x00FFFFFF);
}

COLORREF CDC::GetTextColor() const {
    return m_impl->attributes.textColor;
}

int CDC::SetBkMode(int mode) {
    // An unknown mode is rejected with 0 and leaves the mode unchanged.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        return 0;
    }
    return std::exchange(m_impl->attributes.bkMode, mode);
}

int CDC::GetBkMode() const {
    return m_impl->attributes.bkMode;
}

UINT CDC::SetTextAlign(UINT align) {
    // Any value is stored; TextOut reads only the bits of the two alignment masks.
    return std::exchange(m_impl->attributes.textAlign, align);
}

UINT CDC::GetTextAlign() const {
    return m_impl->attributes.textAlign;
}

POINT CDC::SetViewportOrg(int x, int y) {
    return std::exchange(m_impl->attributes.viewportOrg, POINT{x, y});
}

POINT CDC::GetViewportOrg() const {
    return m_impl->attributes.viewportOrg;
}

POINT CDC::SetWindowOrg(int x, int y) {
    return std::exchange(m_impl->attributes.windowOrg, POINT{x, y});
}

POINT CDC::GetWindowOrg() const {
    return m_impl->attributes.windowOrg;
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    // Corners may come in either order. The rect is fixed in device coordinates with the current
    // origins, so later origin changes do not move the clip. Viewport (5, 5) and rect (0, 0, 10,
    // 10) clip device (5, 5)-(15, 15).
    const QRect device = ToQRect(left, top, right, bottom).normalized().translated(m_impl->Offset());
    std::optional<QRegion>& clip = m_impl->attributes.clip;
    // Intersected with any existing clip, so successive calls only narrow it.
    clip = clip.has_value() ? clip->intersected(device) : QRegion(device);
    return RegionType(*clip);
}

int CDC::GetDeviceCaps(int index) const {
    // A palette context reports an 8-bit device with 256 entries and 20 colours; others report 32
    // bits and no palette. Unknown indices give 0.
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
        // A memory context measures its surface in logical pixels, 1 with no bitmap; other
        // contexts measure the primary screen.
        if (m_impl->memory) {
            return m_impl->surface != nullptr ? LogicalSize(*m_impl->surface).width() : 1;
        }
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        if (m_impl->memory) {
            return m_impl->surface != nullptr ? LogicalSize(*m_impl->surface).height() : 1;
        }
        return GetSystemMetrics(SM_CYSCREEN);
    default:
        return 0;
    }
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop) {
    // Only plain copies are supported. Another raster op, or a source with no surface, fails
    // before anything is drawn.
    if (rop != SRCCOPY || source == nullptr || source->m_impl->surface == nullptr) {
        return FALSE;
    }
    // An empty copy succeeds without drawing.
    if (width <= 0 || height <= 0) {
        return TRUE;
    }
    const QImage* from = source->m_impl->surface;
    // Each rectangle goes through its own context's origins.
    const QRect sourceRect = QRect(xSource, ySource, width, height).translated(source->m_impl->Offset());
    const QRect targetRect = QRect(x, y, width, height).translated(m_impl->Offset());
    if (m_impl->SharesWholeSurface(*from, sourceRect, targetRect)) {
        return TRUE;
    }
    const qreal sourceRatio = from->devicePixelRatio();
    // Coordinates are logical on both sides; the pixels behind them are the source's own.
    QRectF sourcePixels = PixelRect(sourceRect, sourceRatio);
    // Copying within one surface: take the pixels out first so the copy reads what was there.
    QImage detached;
    if (from == m_impl->surface) {
        detached = from->copy(sourcePixels.toAlignedRect());
        from = &detached;
        // The source rectangle becomes relative to the detached copy, whose origin is the aligned
        // top-left it was cut from.
        sourcePixels.moveTo(0, 0);
    }
    QPainter painter;
    if (!m_impl->Begin(painter)) {
        return FALSE;
    }
    // Source mode replaces target pixels, alpha included, instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // At 1:1 on both sides, the integer overload keeps the copy exact.
    if (sourceRatio == 1 && m_impl->Ratio() == 1) {
        painter.drawImage(QRect(x, y, width, height), *from, sourcePixels.toRect());
        return TRUE;
    }
    // Smoothing is used only when the densities differ and the copy has to scale.
    if (sourceRatio != m_impl->Ratio()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    painter.drawImage(QRectF(x, y, width, height), *from, sourcePixels);
    return TRUE;
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color) {
    // Normalized, so either corner order fills. FillRect and FrameRect do not normalize and draw
    // nothing for an inverted rect.
    m_impl->Fill(ToQRect(rect).normalized(), color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    m_impl->Fill(QRect(x, y, cx, cy).normalized(), color);
}

void CDC::FillRect(const RECT& rect, CBrush* brush) {
    // A hollow or uncreated brush paints nothing.
    if (brush == nullptr || !brush->IsCreated() || brush->IsNull()) {
        return;
    }
    m_impl->Fill(ToQRect(rect), brush->GetColor());
}

void CDC::FrameRect(const RECT& rect, CBrush* brush) {
    if (brush == nullptr || !brush->IsCreated() || brush->IsNull()) {
        return;
    }
    const QRect r = ToQRect(rect);
    if (r.isEmpty()) {
        return;
    }
    const COLORREF color = brush->GetColor();
    // QRect's right() and bottom() are the last pixels inside, so the strips lie within rect. RECT
    // (0, 0, 4, 3) gives the bottom strip at y 2 and the right one at x 3.
    m_impl->Fill(QRect(r.left(), r.top(), r.width(), 1), color);
    m_impl->Fill(QRect(r.left(), r.bottom(), r.width(), 1), color);
    m_impl->Fill(QRect(r.left(), r.top(), 1, r.height()), color);
    m_impl->Fill(QRect(r.right(), r.top(), 1, r.height()), color);
}

BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags) {
    if (rect == nullptr) {
        return FALSE;
    }
    RECT inside{};
    // Filled in EdgeLines' order, so later lines own the shared corners.
    for (const EdgeLine& line : EdgeLines(*rect, edge, flags, &inside)) {
        m_impl->Fill(ToQRect(line.rect), GetSysColor(line.colorRole));
    }
    if (flags & BF_MIDDLE) {
        // The face colour covers only what the rings left free.
        m_impl->Fill(ToQRect(inside), GetSysColor(COLOR_3DFACE));
    }
    // BF_ADJUST hands the caller the inner rectangle, for drawing content inside the edge.
    if (flags & BF_ADJUST) {
        *rect = inside;
    }
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    // Either corner order is accepted; an empty box draws nothing but still succeeds.
    const QRect r = ToQRect(left, top, right, bottom).normalized();
    if (r.isEmpty()) {
        return TRUE;
    }
    QPainter painter;
    if (!m_impl->Begin(painter)) {
        return FALSE;
    }
    const Attributes& attributes = m_impl->attributes;
    painter.setBrush(attributes.brush.hollow ? QBrush(Qt::NoBrush)
                                             : QBrush(ToQColor(attributes.brush.color)));
    if (attributes.pen.style == PS_NULL) {
        painter.setPen(Qt::NoPen);
        // Aliased fills sample at whole coordinates; centre the samples on the pixels. Like a
        // rectangle without an outline, the ellipse ends up a pixel short of right and bottom.
        painter.drawEllipse(QRectF(r).translated(-0.5, -0.5));
        return TRUE;
    }
    // An outlined shape covers one pixel more than its geometry; keep it inside the box.
    painter.setPen(ToQPen(attributes.pen));
    // A box (0, 0, 10, 10) with a 1-pixel pen outlines (0, 0)-(9, 9), covering exactly the ten
    // pixels of each side.
    painter.drawEllipse(r.adjusted(0, 0, -1, -1));
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, std::u16string_view text) {
    QPainter painter;
    if (!m_impl->Begin(painter)) {
        return FALSE;
    }
    const Attributes& attributes = m_impl->attributes;
    const QString string = TextToDraw(text);
    const QFont font = m_impl->Font();
    // Metrics against the surface, so the width and ascent match its resolution.
    const QFontMetrics metrics(font, m_impl->surface);
    const int width = metrics.horizontalAdvance(string);

    const UINT horizontal = attributes.textAlign & TA_HORIZONTAL_MASK;
    int dx = 0;
    if (horizontal == TA_CENTER) {
        // Integer division truncates: a 41-pixel run centred at x starts at dx = -20.
        dx = -width / 2;
    } else if (horizontal == TA_RIGHT) {
        dx = -width;
    }
    const UINT vertical = attributes.textAlign & TA_VERTICAL_MASK;
    // TA_TOP puts the top of the cell at y, so the baseline lies one ascent below it. TA_BASELINE
    // puts the baseline at y, and TA_BOTTOM puts it one descent above y.
    int baseline = metrics.ascent();
    if (vertical == TA_BASELINE) {
        baseline = 0;
    } else if (vertical == TA_BOTTOM) {
        baseline = -metrics.descent();
    }

    // Translating before rotating turns the text about (x, y), and the alignment offsets follow
    // the rotated direction.
    painter.translate(x, y);
    if (attributes.font.escapement != 0) {
        // Escapement turns counter-clockwise; y grows downwards here, so the angle flips.
        painter.rotate(-attributes.font.escapement / 10.0);
    }
    if (attributes.bkMode == OPAQUE) {
        // The opaque background covers the text cell, ascent plus descent, and rotates with the
        // text.
        painter.fillRect(QRect(dx, baseline - metrics.ascent(), width, metrics.ascent() + metrics.descent()),
                         ToQColor(attributes.bkColor));
    }
    painter.setFont(font);
    painter.setPen(ToQColor(attributes.textColor));
    painter.drawText(QPoint(dx, baseline), string);
    // Recorded as literal text: a '&' passed to TextOut is never a mnemonic.
    TextCapture::Record(text, false, font.bold());
    return TRUE;
}

int CDC::DrawText(std::u16string_view text, RECT* rect, UINT format) {
    if (rect == nullptr) {
        return 0;
    }
    const QRect r = ToQRect(*rect);
    const QImage* device =
        m_impl->surface != nullptr && !m_impl->surface->isNull() ? m_impl->surface : nullptr;
    // Measured against the surface when there is one, so DT_CALCRECT agrees with what drawing
    // produces.
    const DrawTextLayout layout(TextToDraw(text), m_impl->Font(), device, format, r.size());

    // DT_CALCRECT only measures. It resizes the rect from its top-left corner and draws nothing.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + layout.Size().width();
        rect->bottom = rect->top + layout.Size().height();
        return layout.Size().height();
    }

    QPainter painter;
    if (!m_impl->Begin(painter)) {
        return 0;
    }
    const Attributes& attributes = m_impl->attributes;
    // Clipped to the rect unless DT_NOCLIP, on top of any context clip.
    if (!(format & DT_NOCLIP)) {
        painter.setClipRect(r, Qt::IntersectClip);
    }
    QPoint origin = r.topLeft();
    // With escapement, the layout rotates about the rect's top-left corner.
    if (attributes.font.escapement != 0) {
        painter.translate(origin);
        painter.rotate(-attributes.font.escapement / 10.0);
        origin = QPoint(0, 0);
    }
    painter.setFont(m_impl->Font());
    painter.setPen(ToQColor(attributes.textColor));
    const QColor background = ToQColor(attributes.bkColor);
    layout.Draw(painter, origin, attributes.bkMode == OPAQUE ? &background : nullptr);
    // Prefixed unless DT_NOPREFIX, so the capture keeps the '&' marks the caller gave.
    TextCapture::Record(text, (format & DT_NOPREFIX) == 0, m_impl->Font().bold());
    // With vertical placement the answer is the distance from the top to the text's end.
    return layout.Top() + layout.Size().height();
}

SIZE CDC::GetTextExtent(std::u16string_view text) const {
    const QFontMetrics metrics = m_impl->Metrics();
    // The height is the cell height, ascent plus descent, without leading.
    return SIZE{metrics.horizontalAdvance(TextToDraw(text)), metrics.ascent() + metrics.descent()};
}

BOOL CDC::DrawImage(const Image& image, int x, int y) {
    // Draws the picture at its natural size.
    return DrawImage(
        image, RECT{x, y, x + static_cast<int>(image.GetWidth()), y + static_cast<int>(image.GetHeight())});
}

BOOL CDC::DrawImage(const Image& image, const RECT& destination) {
    const QRect target = ToQRect(destination);
    if (image.GetWidth() == 0 || target.isEmpty()) { // 0 x 0: bytes that were no picture
        return FALSE;
    }
    QPainter painter;
    if (!m_impl->Begin(painter)) {
        return FALSE;
    }
    // The sharpest picture for the surface's ratio; its pixel size over the target's logical one
    // tells whether it lands one to one or has to be scaled.
    const qreal ratio = m_impl->Ratio();
    const QImage& pixels = image.PixelsFor(ratio);
    const QSizeF landed = QSizeF(target.size()) * ratio;
    // One to one: the pixels are copied as they are, with no scaling.
    if (ratio == 1 && target.size() == pixels.size()) {
        painter.drawImage(target.topLeft(), pixels);
        return TRUE;
    }
    // A plain 16x16 picture on a 2x surface lands on 32x32 device pixels and is smoothed. A
    // double-size 32x32 picture lands exactly and is not smoothed.
    if (landed != QSizeF(pixels.size())) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    // The whole picture is stretched onto the target.
    painter.drawImage(QRectF(target), pixels, QRectF(QPointF(0, 0), QSizeF(pixels.size())));
    return TRUE;
}

// The point-size font constructors live beside the device context whose vertical resolution turns
// points into pixels, so fonts need nothing of device contexts.
BOOL CFont::CreatePointFont(int pointTenths, std::u16string_view faceName, CDC* dc) {
    LOGFONT logFont;
    // lfHeight holds tenths of a point here, as CreatePointFontIndirect reads it.
    logFont.lfHeight = pointTenths;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    // The face name is cut to LF_FACESIZE - 1 characters, leaving room for a terminator.
    const std::size_t length = std::min<std::size_t>(faceName.size(), LF_FACESIZE - 1);
    std::copy_n(faceName.begin(), length, logFont.lfFaceName);
    return CreatePointFontIndirect(&logFont, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* logFont, CDC* dc) {
    if (logFont == nullptr) {
        return FALSE;
    }
    // The given context's vertical resolution is used, else the display's.
    const int dpiY = dc != nullptr ? dc->GetDeviceCaps(LOGPIXELSY) : DisplayDevice::LogPixelsY();
    LOGFONT sized = *logFont;
    // MulDiv rounds: 90 tenths (9 points) at 96 dpi gives 90*96/720 = 12. The height is stored as
    // -12, a 12-pixel character height, and is negative whatever sign lfHeight had.
    const int pixels = MulDiv(logFont->lfHeight, dpiY, 720);
    sized.lfHeight = pixels < 0 ? pixels : -pixels;
    return CreateFontIndirect(&sized);
}
