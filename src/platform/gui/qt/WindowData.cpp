/*
 * Keeps every window's state in a process-wide registry keyed by handle and runs the painting
 * model. Invalidate adds to the update region, also pushing it into children when the window does
 * not clip them, and posts at most one paint through the MessageDispatcher. DeliverPaint sends
 * WM_PAINT and counts whatever the handler left as painted, and Present repaints the widget, which
 * puts the surface on screen. The surface is allocated lazily at the screen's device pixel ratio,
 * copied on resize, and dropped and repainted when the ratio changes. The registry is guarded by a
 * mutex; the rest belongs to the user-interface thread.
 */
#include "platform/gui/qt/WindowData.h"

#include "platform/gdi/qt/DeviceRatio.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Accessibility.h"
#include "platform/gui/qt/MessageDispatcher.h"
#include "platform/gui/qt/WindowClass.h"
#include "platform/gui/qt/WindowWidget.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QThread>
#include <QTimer>
#include <mutex>

namespace {

std::mutex g_registryMutex;
// Handles only increase, so iterating this map, as AllHandles does, yields windows in creation
// order.
std::map<HWND, std::unique_ptr<WindowData>> g_registry; // ordered by handle: creation order
// Each Register takes this value and adds 4: 0x10010, then 0x10014, and so on.
std::uintptr_t g_nextHandle = 0x10010;

} // namespace

HWND WindowData::s_focus = nullptr;
HWND WindowData::s_focusKept = nullptr;
HWND WindowData::s_capture = nullptr;

WindowData::WindowData(HWND h, std::u16string_view name)
    : handle(h), className(name), windowClass(MakeWindowClass(name)) {}

WindowData::~WindowData() {
    ReleaseWindowAccessibility(*this);
    for (auto& [id, timer] : timers) {
        timer->stop();
        // deleteLater defers freeing each timer to the event loop instead of deleting it here.
        timer->deleteLater();
    }
}

WindowData* WindowData::Register(std::u16string_view name) {
    std::lock_guard lock(g_registryMutex);
    // Handles are never reused, so a stale handle can only name nothing.
    HWND handle = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    auto data = std::make_unique<WindowData>(handle, name);
    WindowData* raw = data.get();
    g_registry.emplace(handle, std::move(data));
    return raw;
}

WindowData* WindowData::Lookup(HWND handle) {
    if (!handle) {
        return nullptr;
    }
    // The returned pointer is used after the lock is released, so it stays valid only while the
    // window is not unregistered.
    std::lock_guard lock(g_registryMutex);
    auto it = g_registry.find(handle);
    return it == g_registry.end() ? nullptr : it->second.get();
}

bool WindowData::Exists(HWND handle) {
    return Lookup(handle) != nullptr;
}

void WindowData::Unregister(HWND handle) {
    std::unique_ptr<WindowData> dying;
    {
        std::lock_guard lock(g_registryMutex);
        auto it = g_registry.find(handle);
        if (it == g_registry.end()) {
            return;
        }
        // The WindowData is destroyed when `dying` goes out of scope, outside the lock and after
        // pending sends are released, so its destructor can call Lookup without blocking on this
        // mutex.
        dying = std::move(it->second);
        g_registry.erase(it);
    }
    if (MessageDispatcher* dispatcher = MessageDispatcher::Instance()) {
        dispatcher->ReleasePendingSends(handle);
    }
}

std::vector<HWND> WindowData::AllHandles() {
    std::lock_guard lock(g_registryMutex);
    std::vector<HWND> handles;
    for (const auto& [handle, data] : g_registry) {
        handles.push_back(handle);
    }
    return handles;
}

bool WindowData::IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object yet, every thread counts as the user-interface thread.
    return !app || QThread::currentThread() == app->thread();
}

bool WindowData::IsVisibleChain() const {
    // The walk stops at the first window without WS_CHILD: a child under a hidden parent is
    // hidden, but a top-level window's parent is not checked.
    for (const WindowData* data = this; data; data = data->IsChild() ? data->parent : nullptr) {
        if (!(data->style & WS_VISIBLE)) {
            return false;
        }
    }
    return true;
}

void WindowData::Invalidate(const QRegion& region, bool erase) {
    // Areas outside the client rectangle are dropped; an invalidation that is wholly outside
    // changes nothing and posts no paint.
    QRegion clipped = region & ClientRect();
    if (clipped.isEmpty()) {
        return;
    }
    updateRegion += clipped;
    eraseNeeded = eraseNeeded || erase;
    // A parent that does not clip its children paints over them, so they paint again after it.
    if (!(style & WS_CLIPCHILDREN)) {
        for (WindowData* child : children) {
            if (!child->IsChild() || !(child->style & WS_VISIBLE) || !child->widget) {
                continue;
            }
            // Into child coordinates: a child at (10, 10) receives the rectangle at (15, 15) as
            // one at (5, 5); the child clips it again to its own size.
            QRegion inChild = clipped.translated(-child->widget->pos());
            child->Invalidate(inChild, erase);
        }
    }
    SchedulePaint();
}

void WindowData::SchedulePaint() {
    // While a paint is posted, further invalidations only grow the region. Without a dispatcher
    // nothing is posted and the flag stays clear.
    if (paintPosted) {
        return;
    }
    if (MessageDispatcher* dispatcher = MessageDispatcher::Instance()) {
        paintPosted = true;
        dispatcher->PostPaint(handle);
    }
}

void WindowData::DeliverPaint() {
    // Inside a paint, while hidden up the chain or without an owner, the region stays for a later
    // delivery.
    if (updateRegion.isEmpty() || inPaint || !IsVisibleChain() || !owner) {
        return;
    }
    HWND self = handle;
    ::SendMessage(self, WM_PAINT);
    // Looked up again because the WM_PAINT handler may have destroyed the window, and `this` with
    // it.
    WindowData* data = Lookup(self);
    if (!data || data->updateRegion.isEmpty()) {
        return;
    }
    // The handler painted nothing and did not validate: the area counts as painted anyway, as
    // otherwise it would be asked for again and again.
    QRegion left = data->updateRegion;
    data->updateRegion = QRegion();
    data->eraseNeeded = false;
    data->Present(left);
}

void WindowData::Present(const QRegion& region) {
    // During a paint only the request is recorded.
    if (inPaint) {
        presentPending = true;
        return;
    }
    if (!widget || !widget->isVisible()) {
        return;
    }
    widget->repaint(region);
}

QImage& WindowData::Surface() {
    // A zero-sized window keeps a null surface.
    if (surface.isNull() && !surfaceSize.isEmpty()) {
        surface = MakeSurface(surfaceSize, DeviceRatioOf(widget));
    }
    return surface;
}

bool WindowData::SurfaceRatioOutdated() const {
    return !surface.isNull() && surface.devicePixelRatio() != DeviceRatioOf(widget);
}

void WindowData::RedrawAtNewRatio() {
    std::vector<WindowData*> pending{this};
    while (!pending.empty()) {
        WindowData* data = pending.back();
        pending.pop_back();
        // The next drawing allocates the surface at the new ratio; the window paints all of it.
        data->surface = QImage();
        data->Invalidate(data->ClientRect(), true);
        for (WindowData* child : data->children) {
            if (child->IsChild()) {
                pending.push_back(child);
            }
        }
    }
}

void WindowData::ResizeSurface(QSize size) {
    // Negative sizes clamp to zero.
    size = size.expandedTo(QSize(0, 0));
    if (surfaceSize == size) {
        return;
    }
    surfaceSize = size;
    if (!surface.isNull()) {
        // The copy keeps the old ratio and Source mode writes the old pixels, alpha included, at
        // the top-left instead of blending them.
        QImage resized = MakeSurface(size, surface.devicePixelRatio());
        if (!resized.isNull()) {
            QPainter painter(&resized);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, surface);
        }
        surface = resized;
    }
    // The update region is trimmed to the new client rectangle.
    updateRegion &= ClientRect();
    if (windowClass) {
        if (CWnd* wnd = owner) {
            windowClass->OnStateChanged(*wnd);
        }
    }
    ::SendMessage(handle, WM_SIZE, 0,
                  MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
}

void WindowData::ApplyMouseTransparency() {
    if (!widget || !windowClass) {
        return;
    }
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, windowClass->TransparentToMouse(style));
}

QColor DialogFaceColor() {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The COLORREF's red, green and blue parts become an opaque QColor.
    return QColor(GetRValue(face), GetGValue(face), GetBValue(face));
}

void FillPaintRegion(WindowData& data, const QColor& color) {
    QImage& surface = data.Surface();
    if (surface.isNull()) {
        return;
    }
    QPainter painter(&surface);
    // Source mode replaces the pixels, alpha included, instead of blending over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Inside a paint only the region being painted is filled; otherwise the whole client area.
    QRegion region = data.inPaint ? data.paintRegion : data.ClientRect();
    for (const QRect& rect : region) {
        painter.fillRect(rect, color);
    }
}
