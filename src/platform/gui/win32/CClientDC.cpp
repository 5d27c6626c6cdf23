/*
 * Holds a client-area device context of the window, or of the screen without one, for its
 * lifetime.
 */
#include "platform/gui/CClientDC.h"

#include "platform/gui/CWnd.h"

CClientDC::CClientDC(CWnd* wnd) : m_wnd(wnd) {
    HDC dc = ::GetDC(m_wnd ? m_wnd->m_hWnd : nullptr);
    if (dc) {
        Attach(dc);
    }
}

CClientDC::~CClientDC() {
    if (HDC dc = Detach()) {
        ::ReleaseDC(m_wnd ? m_wnd->m_hWnd : nullptr, dc);
    }
}
