/*
 * Wraps a scroll bar window. Each call sends an SBM_ message to it, except AreArrowsEnabled, which
 * asks the window's ScrollBarClass directly.
 */
#include "platform/gui/CScrollBar.h"

#include "platform/gui/qt/ScrollBarClass.h"
#include "platform/gui/qt/WindowData.h"

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, kWindowClassScrollBar, u"", style, rect, parent, id);
}

int CScrollBar::SetScrollInfo(SCROLLINFO* info, BOOL redraw) {
    return static_cast<int>(SendMessage(SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const {
    if (!info) {
        return FALSE;
    }
    // The requested mask overwrites the caller's fMask before the message is sent.
    info->fMask = mask;
    return static_cast<BOOL>(::SendMessage(m_hWnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

int CScrollBar::GetScrollPos() const {
    return static_cast<int>(::SendMessage(m_hWnd, SBM_GETPOS));
}

int CScrollBar::SetScrollPos(int pos, BOOL redraw) {
    return static_cast<int>(SendMessage(SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO info;
    // Only SIF_RANGE is set, so only nMin and nMax are filled in.
    info.fMask = SIF_RANGE;
    info.nMin = minPos;
    info.nMax = maxPos;
    SetScrollInfo(&info, redraw);
}

BOOL CScrollBar::AreArrowsEnabled() const {
    WindowData* data = WindowData::Lookup(m_hWnd);
    // FALSE for a handle that has no record or whose class is not a scroll bar.
    auto* bar = data ? dynamic_cast<ScrollBarClass*>(data->windowClass.get()) : nullptr;
    return bar && bar->ArrowsEnabled() ? TRUE : FALSE;
}
