#include "platform/gui/CScrollBar.h"

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, kWindowClassScrollBar, u"", style, rect, parent, id);
}

int CScrollBar::SetScrollInfo(SCROLLINFO* info, BOOL redraw) {
    if (!info) {
        return GetScrollPos();
    }
    info->cbSize = sizeof(SCROLLINFO);
    return ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const {
    if (!info) {
        return FALSE;
    }
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}

int CScrollBar::GetScrollPos() const {
    return ::GetScrollPos(m_hWnd, SB_CTL);
}

int CScrollBar::SetScrollPos(int pos, BOOL redraw) {
    return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw);
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO info{};
    info.fMask = SIF_RANGE;
    info.nMin = minPos;
    info.nMax = maxPos;
    SetScrollInfo(&info, redraw);
}

BOOL CScrollBar::AreArrowsEnabled() const {
    // The system disables both arrows of a bar whose page covers its range when it was asked
    // to keep the bar (SIF_DISABLENOSCROLL); its accessible state says so.
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    if (!::GetScrollBarInfo(m_hWnd, OBJID_CLIENT, &bar)) {
        return FALSE;
    }
    return (bar.rgstate[1] & STATE_SYSTEM_UNAVAILABLE) ? FALSE : TRUE;
}
