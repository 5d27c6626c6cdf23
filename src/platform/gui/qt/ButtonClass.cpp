/*
 * Gives a push button its default behaviour. DefProc answers the button's messages and returns
 * false for the rest, which CWnd::DefWindowProc then hands to GenericDefWindowProc. A left press
 * captures the pointer and sets m_tracking; while the press is held, the pushed look follows
 * whether the pointer is inside the client area. Releasing inside an enabled button sends
 * WM_COMMAND with BN_CLICKED to the parent. The space key pushes the button without tracking, and
 * its release clicks through BM_CLICK. Both paint branches read m_pushed: one asks the parent to
 * draw through WM_DRAWITEM, the other draws a Qt style push button.
 */
#include "platform/gui/qt/ButtonClass.h"

#include "platform/gdi/qt/CSurfaceDC.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/qt/WindowData.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

bool ButtonClass::DefProc(CWnd& wnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A disabled button still reports the press as handled, so the generic processing never
        // sees it.
        if (wnd.IsWindowEnabled()) {
            Press(wnd);
        }
        return true;
    case WM_MOUSEMOVE: {
        // Moves count only while this button's own press is tracked and the button still holds the
        // capture.
        if (!m_tracking || CWnd::GetCapture() != &wnd) {
            return true;
        }
        RECT client;
        wnd.GetClientRect(&client);
        // Example: with a client area of 0,0,80,24, the pointer at (90,10) draws the button
        // raised, and back at (40,10) draws it pushed again.
        SetPushed(wnd, PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
        return true;
    }
    case WM_LBUTTONUP: {
        if (!m_tracking) {
            return true;
        }
        RECT client;
        wnd.GetClientRect(&client);
        bool inside = PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
        // A release outside the client area, or on a disabled button, ends the press without a
        // click.
        Release(wnd, inside && wnd.IsWindowEnabled());
        return true;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture ends the press without a click.
        if (m_tracking) {
            m_tracking = false;
            SetPushed(wnd, false);
        }
        return true;
    case WM_KEYDOWN:
        // Space pushes the button without taking the capture, so m_tracking stays false and the
        // key-up below may click.
        if (wParam == VK_SPACE && wnd.IsWindowEnabled()) {
            SetPushed(wnd, true);
        }
        return true;
    case WM_KEYUP:
        // While a mouse press is being tracked, releasing space does nothing.
        if (wParam == VK_SPACE && m_pushed && !m_tracking) {
            // The click goes through the window's own message path, so a handler for BM_CLICK sees
            // it.
            SetPushed(wnd, false);
            ::SendMessage(wnd.m_hWnd, BM_CLICK);
        }
        return true;
    // Sends BN_CLICKED at once, without showing the pushed look; a disabled button ignores it.
    case BM_CLICK: {
        if (!wnd.IsWindowEnabled()) {
            return true;
        }
        HWND self = wnd.m_hWnd;
        if (CWnd* parent = wnd.GetParent()) {
            // The low word of wParam holds the control ID cut to 16 bits, and the high word holds
            // BN_CLICKED; lParam is the button's handle.
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(wnd.GetDlgCtrlID()), BN_CLICKED),
                                reinterpret_cast<LPARAM>(self));
        }
        return true;
    }
    case BM_SETSTYLE: {
        // Only the low word of wParam replaces the low word of the style. Example: style
        // 0x50010001 with wParam 0x000B becomes 0x5001000B.
        DWORD style = (wnd.GetStyle() & 0xFFFF0000u) | (static_cast<DWORD>(wParam) & 0xFFFFu);
        wnd.ModifyStyle(0xFFFFu, style & 0xFFFFu);
        if (lParam) {
            wnd.Invalidate(TRUE);
        }
        return true;
    }
    // Pushed with focus gives BST_PUSHED | BST_FOCUS; neither pushed nor focused gives 0.
    case BM_GETSTATE:
        *result = (m_pushed ? BST_PUSHED : 0) | (CWnd::GetFocus() == &wnd ? BST_FOCUS : 0);
        return true;
    case BM_SETSTATE:
        // Changes only the look: no capture, no tracking and no click.
        SetPushed(wnd, wParam != 0);
        return true;
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Paint reads the enabled and focus states, so the face is redrawn.
        wnd.Invalidate(TRUE);
        return true;
    case WM_SETTEXT:
        *result = GenericDefWindowProc(wnd, message, wParam, lParam);
        // The painted face shows the text, so it is redrawn after the generic handler stores it.
        wnd.Invalidate(TRUE);
        return true;
    case WM_ERASEBKGND:
        *result = TRUE; // the button paints all of itself
        return true;
    case WM_PAINT:
        Paint(wnd);
        return true;
    default:
        return false;
    }
}

// m_tracking is set before SetCapture, which sends WM_CAPTURECHANGED only to a different previous
// holder. The focus change redraws the button, and SetPushed then paints the pushed face at once.
void ButtonClass::Press(CWnd& wnd) {
    m_tracking = true;
    wnd.SetCapture();
    wnd.SetFocus();
    SetPushed(wnd, true);
}

void ButtonClass::Release(CWnd& wnd, bool click) {
    // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED comes back to this window and then
    // finds no press to end.
    m_tracking = false;
    // The handle is kept because the redraw and the capture change run handlers that may destroy
    // the window; IsWindow then reports that.
    HWND self = wnd.m_hWnd;
    SetPushed(wnd, false);
    if (CWnd::GetCapture() == &wnd) {
        ReleaseCapture();
    }
    if (!click || !IsWindow(self)) {
        return;
    }
    if (CWnd* parent = wnd.GetParent()) {
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(wnd.GetDlgCtrlID()), BN_CLICKED),
                            reinterpret_cast<LPARAM>(self));
    }
}

void ButtonClass::SetPushed(CWnd& wnd, bool pushed) {
    // An unchanged state means no redraw. Otherwise the face is painted now rather than in a later
    // paint cycle.
    if (m_pushed == pushed) {
        return;
    }
    m_pushed = pushed;
    wnd.Invalidate(FALSE);
    wnd.UpdateWindow();
}

void ButtonClass::Paint(CWnd& wnd) {
    PAINTSTRUCT paint;
    // Both branches run inside one BeginPaint/EndPaint bracket, so the update region is consumed
    // and the surface is presented either way.
    wnd.BeginPaint(&paint);
    RECT client;
    wnd.GetClientRect(&client);
    if ((wnd.GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW) {
        DRAWITEMSTRUCT drawItem;
        drawItem.CtlType = ODT_BUTTON;
        drawItem.CtlID = static_cast<UINT>(wnd.GetDlgCtrlID());
        drawItem.itemAction = ODA_DRAWENTIRE;
        // Example: an enabled, pushed, unfocused button gives ODS_SELECTED alone.
        drawItem.itemState = (wnd.IsWindowEnabled() ? 0 : ODS_DISABLED) | (m_pushed ? ODS_SELECTED : 0) |
                             (CWnd::GetFocus() == &wnd ? ODS_FOCUS : 0);
        drawItem.hwndItem = wnd.m_hWnd;
        CSurfaceDC dc(wnd.Surface());
        drawItem.hDC = dc.GetSafeHdc();
        drawItem.rcItem = client;
        if (CWnd* parent = wnd.GetParent()) {
            parent->SendMessage(WM_DRAWITEM, drawItem.CtlID, reinterpret_cast<LPARAM>(&drawItem));
        }
    } else if (wnd.IsWindow()) {
        QStyleOptionButton option;
        // The client rectangle starts at 0,0, so its right and bottom are the width and height.
        option.rect = QRect(0, 0, client.right, client.bottom);
        option.text = QString::fromStdU16String(wnd.GetWindowText());
        option.state = m_pushed ? QStyle::State_Sunken : QStyle::State_Raised;
        if (wnd.IsWindowEnabled()) {
            option.state |= QStyle::State_Enabled;
        }
        if (CWnd::GetFocus() == &wnd) {
            option.state |= QStyle::State_HasFocus;
        }
        QPainter painter(&wnd.Surface());
        QApplication::style()->drawControl(QStyle::CE_PushButton, &option, &painter, wnd.Widget());
    }
    wnd.EndPaint(&paint);
}
