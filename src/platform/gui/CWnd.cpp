// What every window does alike on each backend: the message procedure's frame, the one message
// switch that calls the handlers (each backend reads a message's coordinates), the handlers'
// default processing, and the conveniences built on other members.
#include "platform/gui/CWnd.h"

#include "platform/gui/CScrollBar.h"

#include <cstdint>

// Replays the message that Dispatch kept in m_currentMsg, so it only makes sense inside a handler;
// handlers that ignore their arguments still forward the original wParam and lParam.
LRESULT CWnd::Default() {
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// OnWndMsg gets the first say; only when it reports no handler does the message fall to
// DefWindowProc, whose result then replaces the zero set here.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, &result)) {
        return result;
    }
    return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Points and lParam words are wrapped in lambdas so each case converts only what its handler
    // takes; the point conversion belongs to the backend.
    auto point = [this, lParam] { return MessageClientPoint(lParam); };
    auto flags = static_cast<UINT>(wParam);
    auto low = [lParam] { return LOWORD(static_cast<std::uintptr_t>(lParam)); };
    auto high = [lParam] { return HIWORD(static_cast<std::uintptr_t>(lParam)); };
    *result = 0;
    switch (message) {
    case WM_DESTROY:
        OnDestroy();
        return TRUE;
    case WM_PAINT:
        OnPaint();
        return TRUE;
    // The erase answer is the handler's return: EraseBackgroundOn hands wParam's context on to
    // OnEraseBkgnd, and a nonzero result means the background was erased.
    case WM_ERASEBKGND:
        *result = EraseBackgroundOn(reinterpret_cast<HDC>(wParam));
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point());
        return TRUE;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point());
        return TRUE;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point());
        return TRUE;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, point());
        return TRUE;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, point());
        return TRUE;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, point());
        return TRUE;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return TRUE;
    // wParam names the window under the pointer, lParam's low word the hit test and its high word
    // the mouse message; the handler's BOOL becomes the result.
    case WM_SETCURSOR:
        *result = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), low(), high());
        return TRUE;
    case WM_DRAWITEM: {
        // MessageDrawItem may fill scratch with the request in the control's pixels and return it,
        // so scratch lives in this block until OnDrawItem returns; the message answers TRUE either
        // way.
        DRAWITEMSTRUCT scratch;
        OnDrawItem(static_cast<int>(wParam), MessageDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam), &scratch));
        *result = TRUE;
        return TRUE;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
        // The cast gives null when lParam names no window or one whose object is not a CScrollBar,
        // and the handlers get that null.
        auto* bar = dynamic_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam)));
        if (message == WM_VSCROLL) {
            OnVScroll(LOWORD(wParam), HIWORD(wParam), bar);
        } else {
            OnHScroll(LOWORD(wParam), HIWORD(wParam), bar);
        }
        return TRUE;
    }
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        return TRUE;
    case WM_KEYDOWN:
        OnKeyDown(flags, low(), high());
        return TRUE;
    case WM_KEYUP:
        OnKeyUp(flags, low(), high());
        return TRUE;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return TRUE;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return TRUE;
    case WM_SIZE: {
        // MessageClientSize reads the new client size from lParam in the layer's pixels.
        const SIZE size = MessageClientSize(lParam);
        OnSize(flags, static_cast<int>(size.cx), static_cast<int>(size.cy));
        return TRUE;
    }
    case WM_SYSCOMMAND:
        OnSysCommand(flags, lParam);
        return TRUE;
    case WM_NCLBUTTONDOWN:
        // Non-client clicks carry a screen position, not a client one.
        OnNcLButtonDown(flags, MessageScreenPoint(lParam));
        return TRUE;
    case WM_NCPAINT:
        OnNcPaint();
        return TRUE;
    case WM_CLOSE:
        OnClose();
        return TRUE;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return TRUE;
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(wParam));
        return TRUE;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
        return TRUE;
    case WM_QUERYDRAGICON:
        *result = reinterpret_cast<LRESULT>(OnQueryDragIcon());
        return TRUE;
    case WM_COMMAND:
        // The answer is OnCommand's, so a command nobody handles goes on to DefWindowProc.
        return OnCommand(wParam, lParam);
    default:
        return FALSE;
    }
}

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* drawItem) {
    // The request goes back to the control that asked for it (its DrawItem).
    if (drawItem) {
        // hwndItem names the control that asked; a control whose OnChildNotify takes WM_DRAWITEM
        // (a CButton calls its DrawItem) ends the request here, passing on the control id from the
        // current message's wParam.
        if (CWnd* control = FromHandle(drawItem->hwndItem)) {
            LRESULT result = 0;
            if (control->OnChildNotify(WM_DRAWITEM, m_currentMsg.wParam, reinterpret_cast<LPARAM>(drawItem), &result)) {
                return;
            }
        }
    }
    // Null requests, unknown controls and controls that decline get the default processing.
    Default();
}

BOOL CWnd::OnCommand(WPARAM, LPARAM) {
    // FALSE sends WM_COMMAND on to DefWindowProc; CDialog answers IDOK and IDCANCEL itself.
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

// Every base handler from here on forwards the current message to Default.
void CWnd::OnDestroy() {
    Default();
}

void CWnd::OnPaint() {
    Default();
}

BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}

void CWnd::OnMouseMove(UINT, POINT) {
    Default();
}

void CWnd::OnMouseLeave() {
    Default();
}

void CWnd::OnLButtonDown(UINT, POINT) {
    Default();
}

void CWnd::OnLButtonUp(UINT, POINT) {
    Default();
}

void CWnd::OnLButtonDblClk(UINT, POINT) {
    Default();
}

void CWnd::OnRButtonDown(UINT, POINT) {
    Default();
}

void CWnd::OnRButtonUp(UINT, POINT) {
    Default();
}

void CWnd::OnTimer(UINT_PTR) {
    Default();
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}

void CWnd::OnSysColorChange() {
    Default();
}

void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}

void CWnd::OnSetFocus(CWnd*) {
    Default();
}

void CWnd::OnKillFocus(CWnd*) {
    Default();
}

void CWnd::OnSize(UINT, int, int) {
    Default();
}

void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}

void CWnd::OnNcLButtonDown(UINT, POINT) {
    Default();
}

void CWnd::OnNcPaint() {
    Default();
}

void CWnd::OnClose() {
    Default();
}

void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}

void CWnd::OnEnable(BOOL) {
    Default();
}

void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}

HCURSOR CWnd::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(Default());
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
    // Converts edges to width and height: {10, 20, 110, 70} moves to 10, 20 with a size of 100 by
    // 50.
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

void CWnd::Invalidate(BOOL erase) {
    InvalidateRect(nullptr, erase);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    // The window's answer to WM_SETICON, the icon it had before in that slot, is the return value.
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}
