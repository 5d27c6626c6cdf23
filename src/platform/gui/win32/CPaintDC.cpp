/*
 * Scoped paint context: BeginPaint in the constructor, Detach then EndPaint at destruction.
 */
#include "platform/gui/CPaintDC.h"

CPaintDC::CPaintDC(CWnd* wnd) : m_ps{}, m_wnd(wnd) {
    if (m_wnd) {
        Attach(m_wnd->BeginPaint(&m_ps));
    }
}

CPaintDC::~CPaintDC() {
    if (m_wnd) {
        Detach();
        m_wnd->EndPaint(&m_ps);
    }
}
