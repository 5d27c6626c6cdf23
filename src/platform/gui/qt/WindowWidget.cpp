#include "platform/gui/qt/WindowWidget.h"

#include "platform/gdi/qt/DeviceRatio.h"
#include "platform/gui/Accessibility.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/FocusMark.h"
#include "platform/gui/qt/GuiHandles.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/qt/PointerTracker.h"
#include "platform/gui/ToolTips.h"
#include "platform/gui/qt/WindowData.h"
#include "platform/gui/qt/WindowMover.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QWheelEvent>
#include <vector>

WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton) {
        flags |= MK_LBUTTON;
    }
    if (buttons & Qt::RightButton) {
        flags |= MK_RBUTTON;
    }
    if (buttons & Qt::MiddleButton) {
        flags |= MK_MBUTTON;
    }
    if (modifiers & Qt::ShiftModifier) {
        flags |= MK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        flags |= MK_CONTROL;
    }
    return flags;
}

UINT VirtualKeyFromQt(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<UINT>(key); // the same ASCII codes
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        return 0;
    }
}

namespace {

void NotifySysColorChange(HWND handle) {
    ::SendMessage(handle, WM_SYSCOLORCHANGE);
    WindowData* data = WindowData::Lookup(handle);
    if (!data) {
        return;
    }
    std::vector<HWND> children;
    for (WindowData* child : data->children) {
        if (child->IsChild()) {
            children.push_back(child->handle);
        }
    }
    for (HWND child : children) {
        NotifySysColorChange(child);
    }
}

} // namespace

WindowWidget::WindowWidget(HWND hWnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_hWnd(hWnd) {
    // The background is not filled (Qt's default, not set again: setting it gives every one of
    // the program's two hundred widgets an extra data block).
    setMouseTracking(true);
    pointer_tracker::Install();
    setFocusPolicy(Qt::NoFocus);
    InstallWindowAccessibility();
}

WindowWidget* WindowWidget::OwnerOf(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* owner = dynamic_cast<WindowWidget*>(widget)) {
            return owner;
        }
    }
    return nullptr;
}

bool WindowWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The platform's tooltip service shows the windows' tooltips on its own timing.
        event->accept();
        return true;
    }
    ++m_eventDepth;
    bool handled = QWidget::event(event);
    --m_eventDepth;
    return handled;
}

void WindowWidget::paintEvent(QPaintEvent* event) {
    WindowData* data = WindowData::Lookup(m_hWnd);
    // Without a surface nothing was drawn yet: the window is transparent, there is nothing to put.
    const QImage* surface = data ? data->AllocatedSurface() : nullptr;
    QPainter painter(this);
    if (surface != nullptr) {
        const qreal ratio = surface->devicePixelRatio();
        if (data->SurfaceRatioOutdated()) {
            // The window is on a screen of another ratio now: everything is drawn again at the new
            // one; until then the old picture stands in, scaled.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF(0, 0), surface->deviceIndependentSize()), *surface);
            data->RedrawAtNewRatio();
            return;
        }
        for (const QRect& rect : event->region()) {
            if (ratio == 1) {
                painter.drawImage(rect.topLeft(), *surface, rect);
            } else {
                painter.drawImage(QRectF(rect), *surface, PixelRect(rect, ratio));
            }
        }
    }
    PaintFocusMark(painter, *this);
}

void WindowWidget::SendMouse(UINT message, QMouseEvent* event) {
    event->accept();
    HWND target = m_hWnd;
    QPoint point = event->position().toPoint();
    HWND capture = WindowData::s_capture;
    WindowData* captureData = capture ? WindowData::Lookup(capture) : nullptr;
    if (captureData && capture != m_hWnd && captureData->widget) {
        target = capture;
        point = captureData->widget->mapFromGlobal(mapToGlobal(point));
    }
    if (!captureData && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)) {
        SetCursorTarget(this);
        ::SendMessage(m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd),
                      MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(message)));
    }
    MSG msg;
    msg.hwnd = target;
    msg.message = message;
    msg.wParam = MouseKeyFlags(event->buttons(), event->modifiers());
    if (LeftButtonReleasedByMove()) {
        msg.wParam &= ~MK_LBUTTON;
    }
    msg.lParam = MAKEPOINTLPARAM(point.x(), point.y());
    QPoint global = mapToGlobal(event->position().toPoint());
    msg.pt = POINT{global.x(), global.y()};
    DispatchInputMessage(&msg);
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    NotePointerPress();
    ToolTipPointerGone();
    if (event->button() == Qt::LeftButton) {
        NoteLeftButtonPress();
        SendMouse(WM_LBUTTONDOWN, event);
    } else if (event->button() == Qt::RightButton) {
        SendMouse(WM_RBUTTONDOWN, event);
    } else if (event->button() == Qt::MiddleButton) {
        SendMouse(WM_MBUTTONDOWN, event);
    }
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        SendMouse(WM_LBUTTONUP, event);
    } else if (event->button() == Qt::RightButton) {
        SendMouse(WM_RBUTTONUP, event);
    } else if (event->button() == Qt::MiddleButton) {
        SendMouse(WM_MBUTTONUP, event);
    }
}

// No window class here asks for double clicks: the second press is a plain press.
void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (pointer_tracker::RepeatsForgottenSpot(event->globalPosition().toPoint())) {
        // Only where the pointer was before this window came back: no sign that it is here now.
        event->accept();
        return;
    }
    ToolTipPointerMoved(*this, event->position().toPoint());
    NotePointerOver();
    SendMouse(WM_MOUSEMOVE, event);
}

namespace {

// The window that heard the last move, until it hears that the pointer left.
QPointer<WindowWidget>& PointerOver() {
    static QPointer<WindowWidget> over;
    return over;
}

} // namespace

// After the compositor's move, until the next press, the toolkit still counts the left button as
// held (its release went to the compositor) and some compositors (KWin on Wayland) send nothing
// when the pointer crosses from one window to another, so no leave notice comes: rows passed over
// would stay lit. Then a move over another window tells the last one the pointer left it. A window
// that holds this one is not left by a move into it.
void WindowWidget::NotePointerOver() {
    QPointer<WindowWidget>& over = PointerOver();
    if (LeftButtonReleasedByMove() && over && over != this && !over->isAncestorOf(this)) {
        ::SendMessage(over->m_hWnd, WM_MOUSELEAVE);
    }
    over = this;
}

// The desktop tells a window when the pointer leaves it, so hover looks need not poll for it.
void WindowWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (PointerOver() == this) {
        PointerOver() = nullptr;
    }
    ToolTipPointerGone();
    ::SendMessage(m_hWnd, WM_MOUSELEAVE);
}

namespace {

// The vertical wheel distance of a Qt wheel event as the window's WM_MOUSEWHEEL.
void SendWheel(HWND window, QWheelEvent* event) {
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    const WPARAM flags = MouseKeyFlags(event->buttons(), event->modifiers());
    ::SendMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(delta)),
                  MAKEPOINTLPARAM(global.x(), global.y()));
}

} // namespace

void WindowWidget::wheelEvent(QWheelEvent* event) {
    SendWheel(m_hWnd, event);
}

bool WindowWidget::focusNextPrevChild(bool /*next*/) {
    // Tab is the windows' own business (the dialogs' keyboard interface): it arrives as a key.
    return false;
}

namespace {

class WheelRouter : public QObject {
public:
    WheelRouter(QObject* parent, HWND window) : QObject(parent), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) {
            return QObject::eventFilter(watched, event);
        }
        SendWheel(m_window, static_cast<QWheelEvent*>(event));
        return true;
    }

private:
    HWND m_window;
};

} // namespace

void RouteWheelToWindow(QWidget* inner, HWND window) {
    inner->installEventFilter(new WheelRouter(inner, window));
}

void WindowWidget::SendKey(UINT message, QKeyEvent* event) {
    event->accept();
    // Backtab is how Qt reports Shift+Tab; the windows see a tab with Shift held.
    NoteKeyModifiers((event->modifiers() & Qt::ShiftModifier) || event->key() == Qt::Key_Backtab,
                     (event->modifiers() & Qt::ControlModifier) != 0,
                     (event->modifiers() & Qt::AltModifier) != 0);
    UINT vk = VirtualKeyFromQt(event->key());
    if (vk == 0) {
        return;
    }
    MSG msg;
    msg.hwnd = WindowData::Exists(WindowData::s_focus) ? WindowData::s_focus : m_hWnd;
    msg.message = message;
    msg.wParam = vk;
    LPARAM state = 1; // repeat count
    if (event->isAutoRepeat()) {
        state |= LPARAM{1} << 30;
    }
    if (message == WM_KEYUP) {
        state |= LPARAM{3} << 30;
    }
    msg.lParam = state;
    DispatchInputMessage(&msg);
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
    if (VirtualKeyFromQt(event->key()) != 0 && event->key() != Qt::Key_Shift &&
        event->key() != Qt::Key_Control && event->key() != Qt::Key_Alt) {
        NoteKeyboardNavigation();
    }
    SendKey(WM_KEYDOWN, event);
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event) {
    SendKey(WM_KEYUP, event);
}

void WindowWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (WindowData::s_focus == m_hWnd) {
        return;
    }
    if (CWnd* wnd = CWnd::FromHandle(m_hWnd)) {
        wnd->SetFocus();
    }
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (WindowData* data = WindowData::Lookup(m_hWnd)) {
        data->ResizeSurface(size());
    }
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    // The window's procedure decides (a dialog cancels, a plain window is destroyed).
    event->ignore();
    ::SendMessage(m_hWnd, WM_CLOSE);
}

namespace {

void CollectDescendants(const WindowData* data, std::vector<HWND>* handles) {
    for (const WindowData* child : data->children) {
        if (child->IsChild()) {
            handles->push_back(child->handle);
            CollectDescendants(child, handles);
        }
    }
}

// A top-level window that shows or comes back (shown again, or restored from minimised) may find
// the pointer anywhere: it went there while the window was away, and no window heard it leave. Its
// windows hear the leave now, so a hover look checks the pointer again at once instead of lasting
// until the pointer next crosses it. A window that comes back does not believe a report that only
// repeats where the pointer was last seen, until the pointer moves.
void TellThePointerLeft(HWND window, bool cameBack) {
    WindowData* data = WindowData::Lookup(window);
    if (!data || data->IsChild()) {
        return;
    }
    if (cameBack) {
        pointer_tracker::ForgetUntilMoved();
    } else {
        pointer_tracker::Forget();
    }
    std::vector<HWND> handles;
    CollectDescendants(data, &handles);
    for (HWND handle : handles) {
        if (WindowData::Exists(handle)) {
            ::SendMessage(handle, WM_MOUSELEAVE);
        }
    }
}

} // namespace

void WindowWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (isWindow()) {
        TellThePointerLeft(m_hWnd, m_shownBefore);
        m_shownBefore = true;
    }
}

void WindowWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    WindowData* data = WindowData::Lookup(m_hWnd);
    if (!data) {
        return;
    }
    if (event->type() == QEvent::PaletteChange && !data->IsChild()) {
        // The desktop's colours changed (no window here has a palette of its own): every window
        // of this top-level hears it once.
        NotifySysColorChange(m_hWnd);
        return;
    }
    if (event->type() == QEvent::WindowStateChange) {
        const bool wasMinimized = (data->style & WS_MINIMIZE) != 0;
        if (isMinimized()) {
            data->style |= WS_MINIMIZE;
        } else {
            data->style &= ~WS_MINIMIZE;
        }
        if (wasMinimized && !isMinimized() && !data->IsChild()) {
            TellThePointerLeft(m_hWnd, true);
        }
        return;
    }
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !data->IsChild()) {
        for (WindowData* owner = data->parent; owner; owner = owner->parent) {
            owner->lastActivePopup = m_hWnd;
        }
    }
}
