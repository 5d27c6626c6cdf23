/*
 * Implements CWnd on Qt. Each window is a WindowData record, found by its handle, that holds the
 * style bits, text, children, timers, drawing surface and a WindowWidget, with the CWnd as its
 * owner. ::SendMessage on the UI thread calls the owner's Dispatch, and the default processing
 * tries the window class's DefProc before GenericDefWindowProc. Focus and capture are simply the
 * handles in WindowData::s_focus and s_capture. Painting draws into the record's surface between
 * BeginPaint and EndPaint, and EndPaint puts the surface on screen. Handlers may destroy a window,
 * so methods keep its handle and look the record up again after sending a message.
 */
#include "platform/gui/CWnd.h"

#include "platform/gdi/CRgn.h"
#include "platform/gdi/qt/CSurfaceDC.h"
#include "platform/gui/CScrollBar.h"
#include "platform/gui/Cursor.h"
#include "platform/gui/FocusMark.h"
#include "platform/gui/qt/GuiHandles.h"
#include "platform/gui/qt/MessageDispatcher.h"
#include "platform/gui/qt/PointerTracker.h"
#include "platform/gui/qt/WindowClass.h"
#include "platform/gui/qt/WindowData.h"
#include "platform/gui/qt/WindowHints.h"
#include "platform/gui/qt/WindowMover.h"
#include "platform/gui/qt/WindowWidget.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

// These are identified only by address: SetWindowPos compares insertAfter with &wndBottom and
// raises the window for any other value.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace {

// Returned by Surface when the object has no window, so callers always get an image to draw on.
QImage g_noSurface;

// RECT's right and bottom lie one past the last pixel: QRect(10,20,30,40) gives RECT{10,20,40,60},
// and ToQRect turns it back.
RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A window's default owner is destroyed after the current message, never under its own feet.
void Bury(std::unique_ptr<CWnd> owner) {
    if (!owner) {
        return;
    }
    // Without a dispatcher, the owner is deleted when this function returns.
    if (MessageDispatcher* dispatcher = MessageDispatcher::Instance()) {
        // The task owns the object: if the application ends before the task runs, dropping the
        // task deletes it all the same.
        std::shared_ptr<CWnd> held(std::move(owner));
        dispatcher->PostDeferred([held]() mutable { held.reset(); });
    }
}

// Marks the whole client area for erasing and repainting, then recurses into visible child
// windows; owned popups are left alone.
void InvalidateTree(WindowData* data) {
    data->Invalidate(data->ClientRect(), true);
    for (WindowData* child : data->children) {
        if (child->IsChild() && (child->style & WS_VISIBLE)) {
            InvalidateTree(child);
        }
    }
}

// A parent paints before its children. The record is looked up again after the paint, and the
// children are first copied as handles, because handlers may destroy windows or change the list.
void PaintTree(HWND handle) {
    WindowData* data = WindowData::Lookup(handle);
    if (!data) {
        return;
    }
    data->DeliverPaint();
    data = WindowData::Lookup(handle);
    if (!data) {
        return;
    }
    std::vector<HWND> children;
    for (WindowData* child : data->children) {
        if (child->IsChild() && (child->style & WS_VISIBLE)) {
            children.push_back(child->handle);
        }
    }
    for (HWND child : children) {
        PaintTree(child);
    }
}

// Qt's offscreen platform (the tests') has no stacking order to change.
void RaiseAndActivate(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        window->raise();
    }
    window->activateWindow();
}

// Climbs only through child links, so a popup does not count as inside the window that owns it.
bool IsSelfOrDescendant(HWND candidate, const WindowData* ancestor) {
    for (WindowData* data = WindowData::Lookup(candidate); data;
         data = data->IsChild() ? data->parent : nullptr) {
        if (data == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd) {
        DestroyWindow();
    }
}

WindowData* CWnd::Data() const {
    // A record whose owner is another object counts as no window for this one.
    WindowData* data = WindowData::Lookup(m_hWnd);
    return data && data->owner == this ? data : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    WindowData* data = WindowData::Lookup(hWnd);
    return data ? data->owner : nullptr;
}

BOOL CWnd::IsWindow() const {
    return Data() ? TRUE : FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, std::u16string_view className, std::u16string_view windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id) {
    // Fails when this object already has a window, or when a child window has no live parent.
    if (m_hWnd) {
        return FALSE;
    }
    WindowData* parentData = parent ? parent->Data() : nullptr;
    if ((style & WS_CHILD) && !parentData) {
        return FALSE;
    }
    MessageDispatcher::EnsureCreated();
    WindowData* data = WindowData::Register(className);
    data->owner = this;
    // WS_VISIBLE and WS_DISABLED are held back and applied at the end. EnableWindow and ShowWindow
    // then see a real change, and their messages come after WM_CREATE.
    data->style = style & ~(WS_VISIBLE | WS_DISABLED);
    data->exStyle = exStyle;
    data->id = static_cast<int>(id);
    data->text = std::u16string(windowName);
    data->parent = parentData;
    if (parentData) {
        parentData->children.push_back(data);
    }
    m_hWnd = data->handle;

    // Example: a top-level window with WS_EX_TOOLWINDOW and no WS_CAPTION gets Qt::Tool |
    // Qt::FramelessWindowHint. Its Qt parent is the parent's top-level widget, not the parent
    // itself.
    Qt::WindowFlags flags = Qt::Widget;
    QWidget* parentWidget = parentData ? parentData->widget.data() : nullptr;
    if (!(style & WS_CHILD)) {
        flags = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
        if (!(style & WS_CAPTION)) {
            flags |= Qt::FramelessWindowHint;
        }
        if (exStyle & WS_EX_TOPMOST) {
            flags |= Qt::WindowStaysOnTopHint;
        }
        parentWidget = parentWidget ? parentWidget->window() : nullptr;
    }
    auto* widget = new WindowWidget(m_hWnd, parentWidget, flags);
    data->widget = widget;
    if (!(style & WS_CHILD)) {
        widget->setWindowTitle(QString::fromStdU16String(data->text));
    }
    // The window class decides this; ButtonClass asks for it.
    if (data->windowClass->TakesFocusOnClick()) {
        widget->setFocusPolicy(Qt::ClickFocus);
    }
    QRect geometry = ToQRect(rect);
    widget->move(geometry.topLeft());
    // Negative extents clamp to zero, so RECT{10,10,5,40} gives a widget 0 wide and 30 high.
    ResizeWindowWidget(*widget, style, QSize(std::max(0, geometry.width()), std::max(0, geometry.height())));
    data->surfaceSize = widget->size();
    data->ApplyMouseTransparency();
    data->windowClass->OnCreated(*this);
    if (!(style & WS_CHILD)) {
        // The window system's window is made now, hidden, rather than when the window is first
        // shown: a program that builds its window while it waits for something (the first scan's
        // replies) then shows it without that cost.
        widget->winId();
    }

    SendMessage(WM_CREATE);
    // The width goes in the low word and the height in the high word, each cut to 16 bits.
    SendMessage(WM_SIZE, 0,
                MAKELPARAM(static_cast<WORD>(widget->width()), static_cast<WORD>(widget->height())));
    // A WM_CREATE or WM_SIZE handler may have destroyed the window.
    if (!Data()) {
        return FALSE;
    }
    if (style & WS_DISABLED) {
        EnableWindow(FALSE);
    }
    if (style & WS_VISIBLE) {
        ShowWindow((style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    }
    return TRUE;
}

// The destroying flag stops a second entry from a handler. WM_DESTROY reaches the window before
// its children are destroyed, and WM_NCDESTROY after them.
BOOL CWnd::DestroyWindow() {
    WindowData* data = Data();
    if (!data || data->destroying) {
        return FALSE;
    }
    HWND self = m_hWnd;
    data->destroying = true;
    // Capture is dropped silently, with no WM_CAPTURECHANGED.
    if (WindowData::s_capture == self) {
        WindowData::s_capture = nullptr;
    }
    SendMessage(WM_DESTROY);
    if (WindowData* current = WindowData::Lookup(self)) {
        std::vector<HWND> children;
        // Copied as handles because destroying each child removes it from this list.
        for (WindowData* child : current->children) {
            children.push_back(child->handle);
        }
        for (HWND child : children) {
            if (CWnd* wnd = FromHandle(child)) {
                wnd->DestroyWindow();
            }
        }
    }
    SendMessage(WM_NCDESTROY);
    // Looked up again because the handlers of both messages have run.
    data = WindowData::Lookup(self);
    if (!data) {
        return TRUE;
    }
    // Focus is cleared without sending WM_KILLFOCUS.
    if (WindowData::s_focus == self) {
        WindowData::s_focus = nullptr;
    }
    if (data->parent) {
        auto& siblings = data->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), data), siblings.end());
        if (data->parent->lastActivePopup == self) {
            data->parent->lastActivePopup = nullptr;
        }
    }
    for (auto& [id, timer] : data->timers) {
        timer->stop();
    }
    if (WindowWidget* widget = data->widget.data()) {
        data->widget = nullptr;
        widget->hide();
        // A widget that reports Busy is detached and left for Qt's event loop to delete, instead
        // of being deleted now.
        if (widget->Busy()) {
            widget->setParent(nullptr);
            widget->deleteLater();
        } else {
            delete widget;
        }
    }
    CWnd* owner = data->owner;
    // The owner loses its handle before PostNcDestroy, and nothing of this object is touched after
    // that call.
    if (owner) {
        owner->m_hWnd = nullptr;
    }
    // The default owner may be the object running this very method, so it is buried rather than
    // deleted.
    Bury(std::move(data->defaultOwner));
    // Unregistered before PostNcDestroy, so IsWindow on the handle is already FALSE inside that
    // call.
    WindowData::Unregister(self);
    if (owner) {
        owner->PostNcDestroy();
    }
    return TRUE;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    WindowData* data = WindowData::Lookup(hWnd);
    // A window can be taken over only by an object that has no window of its own. The window must
    // still be owned by its default owner, or have neither an owner nor a default owner.
    if (!data || m_hWnd || data->owner != data->defaultOwner.get()) {
        return FALSE;
    }
    if (data->owner) {
        // The previous owner is left with no handle and is then buried.
        data->owner->m_hWnd = nullptr;
    }
    data->owner = this;
    m_hWnd = hWnd;
    Bury(std::move(data->defaultOwner));
    PreSubclassWindow();
    return TRUE;
}

// --- Messages ---

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // The current message is saved and restored, so after a nested send the outer handler reads
    // its own message again.
    MSG saved = m_currentMsg;
    m_currentMsg.hwnd = m_hWnd;
    m_currentMsg.message = message;
    m_currentMsg.wParam = wParam;
    m_currentMsg.lParam = lParam;
    LRESULT result = WindowProc(message, wParam, lParam);
    m_currentMsg = saved;
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    WindowData* data = WindowData::Lookup(m_hWnd);
    // The class's DefProc gets the first chance. When it returns false, or when there is no
    // record, the generic processing answers.
    if (data && data->windowClass) {
        LRESULT result = 0;
        if (data->windowClass->DefProc(*this, message, wParam, lParam, &result)) {
            return result;
        }
    }
    return GenericDefWindowProc(*this, message, wParam, lParam);
}

// A message's coordinates are the widget's, already in the layer's pixels.
POINT CWnd::MessageClientPoint(LPARAM lParam) const {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

POINT CWnd::MessageScreenPoint(LPARAM lParam) const {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

SIZE CWnd::MessageClientSize(LPARAM lParam) const {
    // Example: lParam 0x00180050 gives a size 80 wide and 24 high.
    return SIZE{LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam))};
}

DRAWITEMSTRUCT* CWnd::MessageDrawItem(DRAWITEMSTRUCT* request, DRAWITEMSTRUCT*) const {
    return request;
}

BOOL CWnd::EraseBackgroundOn(HDC dc) {
    return OnEraseBkgnd(CDC::FromHandle(dc));
}

// --- Family ---

CWnd* CWnd::GetParent() const {
    WindowData* data = Data();
    return data && data->parent ? data->parent->owner : nullptr;
}

HWND CWnd::GetDlgItemHandle(int id) const {
    WindowData* data = Data();
    if (!data) {
        return nullptr;
    }
    // Searches child windows only, in the order they were added. The first one with the ID wins,
    // and owned popups never match.
    for (WindowData* child : data->children) {
        if (child->IsChild() && child->id == id) {
            return child->handle;
        }
    }
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    WindowData* data = Data();
    return data ? data->id : 0;
}

CWnd* CWnd::GetTopLevelParent() const {
    WindowData* data = Data();
    // Climbs child links only, so a popup is its own top-level parent.
    while (data && data->IsChild() && data->parent) {
        data = data->parent;
    }
    return data ? data->owner : nullptr;
}

CWnd* CWnd::GetWindow(UINT cmd) const {
    WindowData* data = Data();
    if (!data) {
        return nullptr;
    }
    // Only GW_CHILD and GW_HWNDNEXT are answered. Any other command, a window with no children or
    // the last sibling gives null.
    if (cmd == GW_CHILD) {
        return data->children.empty() ? nullptr : data->children.front()->owner;
    }
    if (cmd == GW_HWNDNEXT && data->parent) {
        auto& siblings = data->parent->children;
        auto it = std::find(siblings.begin(), siblings.end(), data);
        if (it != siblings.end() && ++it != siblings.end()) {
            return (*it)->owner;
        }
    }
    return nullptr;
}

// --- Text, style, properties ---

void CWnd::SetWindowText(std::u16string_view text) {
    // The copy supplies the terminating null that the LPARAM pointer needs. The text goes through
    // the message so that class handlers, such as the button's, can react.
    std::u16string copy(text);
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

std::u16string CWnd::GetWindowText() const {
    WindowData* data = Data();
    // Reads the stored text directly; no WM_GETTEXT is sent.
    return data ? data->text : std::u16string();
}

int CWnd::GetWindowTextLength() const {
    return static_cast<int>(GetWindowText().size());
}

DWORD CWnd::GetStyle() const {
    WindowData* data = Data();
    return data ? data->style : 0;
}

DWORD CWnd::GetExStyle() const {
    WindowData* data = Data();
    return data ? data->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    WindowData* data = Data();
    if (!data) {
        return FALSE;
    }
    DWORD updated = (data->style & ~remove) | add;
    // When nothing changes, this returns FALSE and touches nothing; adding a bit that is already
    // set is such a case.
    if (updated == data->style) {
        return FALSE;
    }
    data->style = updated;
    data->ApplyMouseTransparency();
    if (swpFlags) {
        // Position, size, stacking and activation are masked out, so only flags such as
        // SWP_SHOWWINDOW or SWP_HIDEWINDOW have an effect.
        SetWindowPos(nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    WindowData* data = Data();
    if (!data) {
        return FALSE;
    }
    DWORD updated = (data->exStyle & ~remove) | add;
    if (updated == data->exStyle) {
        return FALSE;
    }
    data->exStyle = updated;
    if (swpFlags) {
        SetWindowPos(nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL CWnd::SetProp(std::u16string_view name, std::intptr_t value) {
    WindowData* data = Data();
    if (!data) {
        return FALSE;
    }
    // Replaces any earlier value. GetProp answers 0 for a missing name, so a stored 0 reads as
    // absent.
    data->props[std::u16string(name)] = value;
    return TRUE;
}

std::intptr_t CWnd::GetProp(std::u16string_view name) const {
    WindowData* data = Data();
    if (!data) {
        return 0;
    }
    auto it = data->props.find(name);
    return it == data->props.end() ? 0 : it->second;
}

// --- Visibility and state ---

BOOL CWnd::ShowWindow(int cmd) {
    // Returns whether the window was visible before. Hiding clears the flag before WM_SHOWWINDOW.
    // It also drops the focus, without WM_KILLFOCUS, when the focus lies in this window or in a
    // child window of it.
    WindowData* data = Data();
    if (!data) {
        return FALSE;
    }
    HWND self = m_hWnd;
    bool wasVisible = (data->style & WS_VISIBLE) != 0;
    if (cmd == SW_HIDE) {
        if (!wasVisible) {
            return FALSE;
        }
        data->style &= ~WS_VISIBLE;
        SendMessage(WM_SHOWWINDOW, FALSE);
        data = Data();
        if (!data) {
            return TRUE;
        }
        if (IsSelfOrDescendant(WindowData::s_focus, data)) {
            WindowData::s_focus = nullptr;
        }
        if (data->widget) {
            data->widget->hide();
        }
        return TRUE;
    }
    data->style |= WS_VISIBLE;
    if (!wasVisible) {
        SendMessage(WM_SHOWWINDOW, TRUE);
        data = Data();
        if (!data) {
            return FALSE;
        }
        // Painted before Qt first shows it, so the first frame on screen is the finished face.
        InvalidateTree(data);
        PaintTree(self);
        data = Data();
        if (!data) {
            return FALSE;
        }
    }
    QWidget* widget = data->widget;
    if (!widget) {
        return wasVisible ? TRUE : FALSE;
    }
    // A child window just shows; the minimize and maximize commands apply only to top-level
    // windows.
    if (data->IsChild()) {
        widget->show();
        return wasVisible ? TRUE : FALSE;
    }
    switch (cmd) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        widget->showNormal();
        break;
    default:
        widget->show();
        break;
    }
    // Only these commands raise and activate the window; SW_SHOWNA and the minimizing commands do
    // not.
    if (cmd == SW_SHOW || cmd == SW_SHOWNORMAL || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED) {
        RaiseAndActivate(widget);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    WindowData* data = Data();
    return data && data->IsVisibleChain() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
    WindowData* data = Data();
    if (!data || data->IsChild()) {
        return FALSE;
    }
    // The window counts as minimized by its style bit or by the widget's state.
    return (data->style & WS_MINIMIZE) || (data->widget && data->widget->isMinimized()) ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    WindowData* data = Data();
    if (!data) {
        return FALSE;
    }
    bool wasDisabled = (data->style & WS_DISABLED) != 0;
    // Returns the previous disabled state. Without a change nothing is sent, so disabling a
    // disabled window just returns TRUE.
    if (wasDisabled == !enable) {
        return wasDisabled ? TRUE : FALSE;
    }
    if (enable) {
        data->style &= ~WS_DISABLED;
    } else {
        data->style |= WS_DISABLED;
        // Disabling the capture holder releases the capture, so the holder gets WM_CAPTURECHANGED;
        // a pressed button then ends its press.
        if (WindowData::s_capture == m_hWnd) {
            ReleaseCapture();
        }
    }
    if (data->widget) {
        data->widget->setEnabled(enable != FALSE);
    }
    // The class hears of the change before the window gets WM_ENABLE.
    data->windowClass->OnStateChanged(*this);
    SendMessage(WM_ENABLE, enable ? TRUE : FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    WindowData* data = Data();
    return data && !(data->style & WS_DISABLED) ? TRUE : FALSE;
}

// --- Geometry ---

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    WindowData* data = Data();
    if (!data || !data->widget) {
        return FALSE;
    }
    QWidget* widget = data->widget;
    bool changed = false;
    // Only a real change of position or size counts, and only such a change triggers
    // OnStateChanged and the redraw below.
    if (!(flags & SWP_NOMOVE) && widget->pos() != QPoint(x, y)) {
        widget->move(x, y);
        changed = true;
    }
    if (!(flags & SWP_NOSIZE)) {
        // Negative sizes clamp to zero, and the surface follows the widget's new size.
        QSize size(std::max(0, cx), std::max(0, cy));
        if (widget->size() != size) {
            ResizeWindowWidget(*widget, data->style, size);
            data->ResizeSurface(size);
            changed = true;
        }
    }
    // Looked up again after the resize.
    data = Data();
    if (!data) {
        return FALSE;
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == &wndBottom) {
            widget->lower();
        } else if (!widget->isWindow() || QGuiApplication::platformName() != QLatin1String("offscreen")) {
            widget->raise();
        }
    }
    if (changed) {
        data->windowClass->OnStateChanged(*this);
        if (!(flags & SWP_NOREDRAW)) {
            Invalidate(TRUE);
        }
    }
    // SWP_SHOWWINDOW wins when both show and hide are given.
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(SW_HIDE);
    }
    return TRUE;
}

void CWnd::GetWindowRect(RECT* rect) const {
    WindowData* data = Data();
    if (!rect) {
        return;
    }
    if (!data || !data->widget) {
        *rect = RECT{};
        return;
    }
    QWidget* widget = data->widget;
    // A top-level window reports its frame, decorations included; a child window reports its
    // widget's screen position and size.
    if (widget->isWindow()) {
        *rect = ToRect(widget->frameGeometry());
        return;
    }
    *rect = ToRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

void CWnd::GetClientRect(RECT* rect) const {
    // Always placed at 0,0 with the widget's size; an empty RECT when there is no window.
    WindowData* data = Data();
    if (!rect) {
        return;
    }
    *rect = data && data->widget ? ToRect(QRect(QPoint(0, 0), data->widget->size())) : RECT{};
}

void CWnd::ClientToScreen(POINT* point) const {
    WindowData* data = Data();
    if (!point || !data || !data->widget) {
        return;
    }
    QPoint global = data->widget->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{global.x(), global.y()};
}

void CWnd::ClientToScreen(RECT* rect) const {
    if (!rect) {
        return;
    }
    // Converted corner by corner; when there is no window, the points stay as given.
    POINT topLeft{rect->left, rect->top};
    POINT bottomRight{rect->right, rect->bottom};
    ClientToScreen(&topLeft);
    ClientToScreen(&bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::ScreenToClient(POINT* point) const {
    WindowData* data = Data();
    if (!point || !data || !data->widget) {
        return;
    }
    QPoint local = data->widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{local.x(), local.y()};
}

void CWnd::ScreenToClient(RECT* rect) const {
    if (!rect) {
        return;
    }
    POINT topLeft{rect->left, rect->top};
    POINT bottomRight{rect->right, rect->bottom};
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

int CWnd::SetWindowRgn(const CRgn* region, BOOL redraw) {
    WindowData* data = Data();
    if (!data) {
        return 0;
    }
    // A null region clears the mask. The result is 1 whenever the window exists.
    const QRegion* shape = region ? region->qregion() : nullptr;
    data->hasRegion = shape != nullptr;
    if (data->widget) {
        if (shape) {
            data->widget->setMask(*shape);
        } else {
            data->widget->clearMask();
        }
    }
    if (redraw) {
        Invalidate(TRUE);
    }
    return 1;
}

int CWnd::SetWindowRgn(HRGN region, BOOL redraw) {
    auto* object = dynamic_cast<CRgn*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(region)));
    // A non-null handle that is not a region fails with 0; a null handle clears the shape.
    if (region && !object) {
        return 0;
    }
    return SetWindowRgn(object, redraw);
}

// --- Focus, capture, activation ---

CWnd* CWnd::SetFocus() {
    // Returns the previous focus owner. s_focus changes first, so GetFocus during WM_KILLFOCUS
    // already reports the new window. The old window then gets WM_KILLFOCUS with the new handle,
    // and the new window gets WM_SETFOCUS with the old handle, or null when the old one had no
    // owner.
    WindowData* data = Data();
    HWND previous = WindowData::s_focus;
    // Focusing the window that already has the focus, or having no window, sends nothing.
    if (!data || previous == m_hWnd) {
        return FromHandle(previous);
    }
    CWnd* previousWnd = FromHandle(previous);
    WindowData::s_focus = m_hWnd;
    if (data->widget) {
        data->widget->setFocus(Qt::OtherFocusReason);
    }
    if (previousWnd) {
        ::SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd));
    }
    SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(previousWnd ? previous : nullptr));
    RefreshFocusMark(previous, m_hWnd);
    return previousWnd;
}

CWnd* CWnd::GetFocus() {
    return FromHandle(WindowData::s_focus);
}

CWnd* CWnd::SetCapture() {
    HWND previous = WindowData::s_capture;
    if (!Data()) {
        return FromHandle(previous);
    }
    // The previous holder is told only when it is another window; the result is that holder's
    // owner, if any.
    WindowData::s_capture = m_hWnd;
    if (previous && previous != m_hWnd) {
        ::SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    }
    return FromHandle(previous);
}

CWnd* CWnd::GetCapture() {
    return FromHandle(WindowData::s_capture);
}

namespace {

int& ForegroundHolds() {
    // Counts the ForegroundRequestsHeld objects that are alive. While any exists,
    // SetForegroundWindow does nothing but still returns TRUE.
    static int holds = 0;
    return holds;
}

} // namespace

ForegroundRequestsHeld::ForegroundRequestsHeld() {
    ++ForegroundHolds();
}

ForegroundRequestsHeld::~ForegroundRequestsHeld() {
    --ForegroundHolds();
}

BOOL CWnd::SetForegroundWindow() {
    // Acts on this window's top-level window.
    CWnd* top = GetTopLevelParent();
    WindowData* data = top ? top->Data() : nullptr;
    if (!data || !data->widget) {
        return FALSE;
    }
    if (ForegroundHolds() == 0) {
        RaiseAndActivate(data->widget);
    }
    return TRUE;
}

CWnd* CWnd::SetActiveWindow() {
    WindowData* data = Data();
    if (!data || !data->widget) {
        return nullptr;
    }
    // Taken before activation, so the result is the owner of the window that was active until now,
    // or null when that widget has no owner.
    QWidget* previous = QApplication::activeWindow();
    data->widget->window()->activateWindow();
    if (!data->IsChild()) {
        // A popup records itself on every window up its parent chain, and GetLastActivePopup reads
        // that record.
        for (WindowData* owner = data->parent; owner; owner = owner->parent) {
            owner->lastActivePopup = m_hWnd;
        }
    }
    WindowWidget* previousOwner = previous ? WindowWidget::OwnerOf(previous) : nullptr;
    return previousOwner ? FromHandle(previousOwner->Handle()) : nullptr;
}

CWnd* CWnd::GetLastActivePopup() const {
    WindowData* data = Data();
    if (!data) {
        return nullptr;
    }
    WindowData* popup = WindowData::Lookup(data->lastActivePopup);
    // A popup that is gone, hidden or disabled gives this window instead.
    if (popup && (popup->style & WS_VISIBLE) && !(popup->style & WS_DISABLED)) {
        return popup->owner;
    }
    return const_cast<CWnd*>(this);
}

// --- Painting ---

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    WindowData* data = Data();
    if (!data) {
        return;
    }
    // A null rect means the whole client area.
    data->Invalidate(rect ? QRegion(ToQRect(*rect)) : QRegion(data->ClientRect()), erase != FALSE);
}

void CWnd::UpdateWindow() {
    if (WindowData* data = Data()) {
        data->DeliverPaint();
    }
}

BOOL CWnd::GetUpdateRect(RECT* rect) const {
    // Example: an update region made of two 10-pixel squares at (0,0) and (20,20) gives
    // RECT{0,0,30,30}.
    WindowData* data = Data();
    if (!data || data->updateRegion.isEmpty()) {
        if (rect) {
            *rect = RECT{};
        }
        return FALSE;
    }
    if (rect) {
        *rect = ToRect(data->updateRegion.boundingRect());
    }
    return TRUE;
}

// Always returns a null HDC; drawing goes to the surface, which CPaintDC attaches in that case.
// The update region becomes the paint region and is then cleared, so invalidations made during the
// paint wait for the next cycle.
HDC CWnd::BeginPaint(PAINTSTRUCT* paint) {
    WindowData* data = Data();
    if (!paint) {
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    if (!data) {
        return nullptr;
    }
    if (data->inPaint) {
        // A nested cycle (a handler that paints and then calls the default paint) joins the
        // running one.
        ++data->paintDepth;
        paint->rcPaint = ToRect(data->paintRegion.boundingRect());
        return nullptr;
    }
    data->paintDepth = 1;
    data->inPaint = true;
    data->paintRegion = data->updateRegion;
    data->updateRegion = QRegion();
    paint->rcPaint = ToRect(data->paintRegion.boundingRect());
    // The area being painted shows what lies behind the window until the window paints it, as on
    // a screen where the parent has just painted over a child that it does not clip.
    // A surface not yet allocated is transparent already.
    if (data->AllocatedSurface() != nullptr) {
        QPainter painter(&data->Surface());
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& rect : data->paintRegion) {
            painter.fillRect(rect, Qt::transparent);
        }
    }
    // fErase is TRUE when WM_ERASEBKGND returned 0, which tells the painter that the background
    // has still to be drawn.
    if (data->eraseNeeded) {
        data->eraseNeeded = false;
        CSurfaceDC eraseDc(data->Surface());
        LRESULT erased = SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(eraseDc.GetSafeHdc()));
        paint->fErase = erased ? FALSE : TRUE;
    }
    return nullptr;
}

void CWnd::EndPaint(const PAINTSTRUCT*) {
    WindowData* data = Data();
    if (!data || !data->inPaint) {
        return;
    }
    // Only the outermost EndPaint of a nested cycle ends it.
    if (--data->paintDepth > 0) {
        return;
    }
    data->inPaint = false;
    // Any presentation still pending is covered by the full present below.
    data->presentPending = false;
    data->paintRegion = QRegion();
    // The whole surface goes on screen: a paint may draw outside the area that asked for it (the
    // contexts do not clip to it), and the screen must never lag behind the surface.
    data->Present(data->ClientRect());
}

QImage& CWnd::Surface() {
    WindowData* data = Data();
    return data ? data->Surface() : g_noSurface;
}

void CWnd::PresentNow() {
    if (WindowData* data = Data()) {
        data->Present(data->ClientRect());
    }
}

bool CWnd::InPaintCycle() const {
    WindowData* data = Data();
    return data && data->inPaint;
}

// --- Timers ---

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
    WindowData* data = Data();
    if (!data) {
        return 0;
    }
    // operator[] makes an empty slot for a new ID. An existing timer with the same ID is restarted
    // with the new interval, not doubled.
    QTimer*& timer = data->timers[id];
    if (!timer) {
        timer = new QTimer();
        HWND self = m_hWnd;
        // The timer captures the handle, not this object, so once the window is gone the send
        // finds no owner and returns 0.
        QObject::connect(timer, &QTimer::timeout, [self, id] { ::SendMessage(self, WM_TIMER, id); });
    }
    // An interval of 0 ms becomes 1 ms.
    timer->start(static_cast<int>(std::max(elapseMs, 1u)));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    WindowData* data = Data();
    if (!data) {
        return FALSE;
    }
    auto it = data->timers.find(id);
    if (it == data->timers.end()) {
        return FALSE;
    }
    it->second->stop();
    // Deleted later because KillTimer may be called from a WM_TIMER handler while this timer's
    // timeout is still being delivered.
    it->second->deleteLater();
    data->timers.erase(it);
    return TRUE;
}

bool CWnd::IsTimerRunning(UINT_PTR id) const {
    WindowData* data = Data();
    if (!data) {
        return false;
    }
    auto it = data->timers.find(id);
    return it != data->timers.end() && it->second->isActive();
}

// --- Icon, font ---

HICON CWnd::GetIcon(BOOL bigIcon) const {
    WindowData* data = Data();
    if (!data) {
        return nullptr;
    }
    return bigIcon ? data->iconBig : data->iconSmall;
}

void CWnd::SetFont(HFONT font, BOOL redraw) {
    // The redraw flag goes in the low word of lParam; the generic handler stores the font and
    // invalidates the window when the flag is set.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw ? 1 : 0, 0));
}

HFONT CWnd::GetFont() const {
    // Asked through the message so that a window class can answer it.
    return reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT));
}

QWidget* CWnd::Widget() const {
    WindowData* data = Data();
    return data ? data->widget.data() : nullptr;
}

// --- Default processing of every window ---

LRESULT GenericDefWindowProc(CWnd& wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The fallback for every window: a handle with no record, or any message not listed, gives 0.
    WindowData* data = WindowData::Lookup(wnd.m_hWnd);
    if (!data) {
        return 0;
    }
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // An empty paint cycle takes the update region and puts the surface on screen.
        wnd.BeginPaint(&paint);
        wnd.EndPaint(&paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 0; // no class background: the area stays as BeginPaint left it
    case WM_SETCURSOR: {
        // A parent may set the cursor for its children; else the arrow.
        if (data->IsChild() && data->parent &&
            ::SendMessage(data->parent->handle, WM_SETCURSOR, wParam, lParam)) {
            return TRUE;
        }
        // Otherwise the arrow is set only when the hit code in lParam's low word is HTCLIENT.
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT) {
            ::SetCursor(LoadStandardCursor(IDC_ARROW));
        }
        return FALSE;
    }
    case WM_NCLBUTTONDOWN:
        // A press on the caption starts moving the top-level window.
        if (wParam == HTCAPTION) {
            if (CWnd* top = wnd.GetTopLevelParent()) {
                StartWindowMove(top->Widget());
            }
        }
        return 0;
    case WM_CLOSE:
        wnd.DestroyWindow();
        return 0;
    case WM_MOUSEWHEEL:
        // A window that does not scroll hands the wheel on to its parent, up to one that does.
        if (data->IsChild() && data->parent) {
            return ::SendMessage(data->parent->handle, message, wParam, lParam);
        }
        return 0;
    case WM_SETTEXT: {
        // A null lParam clears the text; a top-level window also shows the text as its title.
        data->text = lParam ? std::u16string(reinterpret_cast<const char16_t*>(lParam)) : std::u16string();
        if (!data->IsChild() && data->widget) {
            data->widget->setWindowTitle(QString::fromStdU16String(data->text));
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        if (!buffer || wParam == 0) {
            return 0;
        }
        // wParam is the buffer size including the terminator. Example: text "Hello" with wParam 4
        // copies "Hel" plus a null and returns 3.
        std::size_t count = std::min<std::size_t>(wParam - 1, data->text.size());
        std::copy_n(data->text.data(), count, buffer);
        buffer[count] = u'\0';
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(data->text.size());
    case WM_SETFONT:
        data->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<std::uintptr_t>(lParam))) {
            wnd.Invalidate(TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data->font);
    case WM_SETICON: {
        // Returns the previous icon of the chosen size. The title bar shows the big icon if there
        // is one, otherwise the small one.
        HICON& slot = wParam == ICON_BIG ? data->iconBig : data->iconSmall;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (!data->IsChild() && data->widget) {
            data->widget->setWindowIcon(IconOf(data->iconBig ? data->iconBig : data->iconSmall));
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? data->iconBig : data->iconSmall);
    case WM_NCHITTEST:
        // The whole window counts as client area.
        return HTCLIENT;
    default:
        return 0;
    }
}

// --- Functions on handles ---

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Off the UI thread, the call is handed to the dispatcher's SendFromOtherThread, and it gives
    // 0 when there is no dispatcher.
    if (!WindowData::IsUiThread()) {
        MessageDispatcher* dispatcher = MessageDispatcher::Instance();
        return dispatcher ? dispatcher->SendFromOtherThread(hWnd, message, wParam, lParam) : 0;
    }
    CWnd* wnd = CWnd::FromHandle(hWnd);
    // A handle with no owner gives 0.
    return wnd ? wnd->Dispatch(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageDispatcher* dispatcher = MessageDispatcher::Instance();
    // FALSE when there is no dispatcher or when its Post returns false.
    return dispatcher && dispatcher->Post(hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd) {
    return WindowData::Exists(hWnd) ? TRUE : FALSE;
}

BOOL ReleaseCapture() {
    // Cleared before the notice, so the old holder already sees no capture in its handler.
    HWND previous = WindowData::s_capture;
    WindowData::s_capture = nullptr;
    if (previous) {
        ::SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    if (MessageDispatcher* dispatcher = MessageDispatcher::EnsureCreated()) {
        dispatcher->RequestQuit(exitCode);
    }
}

void ServePendingSends() {
    if (MessageDispatcher* dispatcher = MessageDispatcher::Instance()) {
        dispatcher->ServePendingSends();
    }
}

namespace {

std::optional<POINT>& ReportedClick() {
    // Holds the click position set by the innermost live DesktopReportedClick, or nothing. When
    // each object ends, it restores the value it replaced.
    static std::optional<POINT> at;
    return at;
}

} // namespace

DesktopReportedClick::DesktopReportedClick(POINT at) : m_previous(std::exchange(ReportedClick(), at)) {}

DesktopReportedClick::~DesktopReportedClick() {
    ReportedClick() = m_previous;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) {
        return FALSE;
    }
    // A reported click takes precedence over the pointer tracker.
    if (const std::optional<POINT>& reported = ReportedClick()) {
        *point = *reported;
        return TRUE;
    }
    // X11 knows the pointer anywhere. Wayland tells a program only about the pointer over its own
    // windows: there the last event they received has the position. Once the pointer has left
    // them, or while its position only repeats where it was before a window came back, it is
    // reported at a point that no window of the program contains.
    const QPoint pos = pointer_tracker::Position().value_or(QPoint(kPointerNowhere, kPointerNowhere));
    *point = POINT{pos.x(), pos.y()};
    return TRUE;
}

std::vector<HWND> EnumTopLevelWindows() {
    std::vector<HWND> result;
    // Owned popups are included, since only child windows are left out.
    for (HWND handle : WindowData::AllHandles()) {
        WindowData* data = WindowData::Lookup(handle);
        if (data && !data->IsChild()) {
            result.push_back(handle);
        }
    }
    return result;
}

HWND FindTopLevelWindowWithProp(std::u16string_view name) {
    for (HWND handle : EnumTopLevelWindows()) {
        CWnd* wnd = CWnd::FromHandle(handle);
        // The first top-level window with a nonzero value wins, in the order AllHandles gives.
        if (wnd && wnd->GetProp(name) != 0) {
            return handle;
        }
    }
    return nullptr;
}

// Each window from the target up to its top-level window may take the message in
// PreTranslateMessage, and TRUE means one did. Otherwise the message is sent to the target, and
// FALSE is returned even then.
BOOL DispatchInputMessage(MSG* msg) {
    if (!msg || !IsWindow(msg->hwnd)) {
        return FALSE;
    }
    // From the window that gets the message up to its top-level window, each may take it first.
    for (HWND handle = msg->hwnd; handle;) {
        CWnd* wnd = CWnd::FromHandle(handle);
        if (!wnd) {
            break;
        }
        if (wnd->PreTranslateMessage(msg)) {
            return TRUE;
        }
        WindowData* data = WindowData::Lookup(handle);
        // The climb stops at a top-level window or at a missing record.
        if (!data || !data->IsChild() || !data->parent) {
            break;
        }
        handle = data->parent->handle;
    }
    ::SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    return FALSE;
}
