/*
 * Keeps a scroll-bar control's range, page and position, and mirrors them on a Qt scroll bar that
 * never moves itself. User actions on the bar, keys and wheel notches become WM_VSCROLL or
 * WM_HSCROLL messages to the parent, and afterwards the bar shows m_pos, the value the parent set.
 * The SBM_ messages change the state, Clamp brings it back into range and Sync copies it to the
 * bar with its signals blocked. Notify looks the window up by handle each time, and callers check
 * IsWindow between notifications because a parent may destroy the control while handling one.
 */
#include "platform/gui/qt/ScrollBarClass.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/ScrollBarKeys.h"
#include "platform/gui/qt/WindowData.h"
#include "platform/gui/qt/WindowWidget.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdlib>

namespace {

// Arrow steps, page steps and jumps to either end map to the matching scroll codes; any other
// action gives SB_ENDSCROLL.
UINT CodeForAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    default:
        return SB_ENDSCROLL;
    }
}

} // namespace

int ScrollBarClass::MaxPos() const {
    // With a page, the thumb only goes as far as a whole page still fits: min 0, max 99, page 10
    // gives 99 - 10 + 1 = 90. The result is never below m_min.
    int maxPos = m_page > 0 ? m_max - static_cast<int>(m_page) + 1 : m_max;
    return std::max(maxPos, m_min);
}

void ScrollBarClass::Clamp() {
    // An inverted range collapses to the single value m_min, and the page is limited to the
    // range's size: min 0, max 9 allows a page of at most 10.
    if (m_max < m_min) {
        m_max = m_min;
    }
    m_page = std::min<UINT>(m_page, static_cast<UINT>(m_max - m_min + 1));
    m_pos = std::clamp(m_pos, m_min, MaxPos());
}

void ScrollBarClass::Sync() {
    if (!m_bar) {
        return;
    }
    // With the bar's signals blocked, the copy does not run the handlers connected in OnCreated,
    // so the parent is not told about its own change.
    QSignalBlocker block(m_bar);
    m_bar->setRange(m_min, MaxPos());
    // A zero page is shown as a page step of 1.
    m_bar->setPageStep(std::max<int>(1, static_cast<int>(m_page)));
    m_bar->setSingleStep(1);
    // While the user holds the thumb, it stays under the pointer instead of jumping to m_pos.
    if (!m_bar->isSliderDown()) {
        m_bar->setValue(m_pos);
        m_bar->setSliderPosition(m_pos);
    }
    m_bar->setEnabled(!m_arrowsDisabled);
}

void ScrollBarClass::OnCreated(CWnd& wnd) {
    m_vertical = (wnd.GetStyle() & SBS_VERT) != 0;
    QWidget* host = wnd.Widget();
    // Without a host widget no bar is made; m_bar stays null and Sync returns early.
    if (!host) {
        return;
    }
    m_bar = new QScrollBar(m_vertical ? Qt::Vertical : Qt::Horizontal, host);
    m_bar->setFocusPolicy(Qt::NoFocus);
    // The bar would move itself on the wheel; the window's own wheel handling tells the parent.
    RouteWheelToWindow(m_bar, wnd.m_hWnd);
    // Without tracking, dragging does not change the bar's value; sliderMoved reports each drag
    // position instead.
    m_bar->setTracking(false);
    m_bar->setGeometry(QRect(QPoint(0, 0), host->size()));
    m_bar->show();
    HWND self = wnd.m_hWnd;
    // The bar does not move itself: after telling the parent, it shows the position the parent set.
    QObject::connect(m_bar, &QAbstractSlider::actionTriggered, m_bar, [this, self](int action) {
        // Drags are reported by sliderMoved, so these actions only put the thumb back at m_pos
        // when it is not held.
        if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction) {
            if (m_bar && !m_bar->isSliderDown()) {
                m_bar->setSliderPosition(m_pos);
            }
            return;
        }
        // m_bar is checked again because it is a QPointer and the bar may be gone once the parent
        // has handled the notification.
        Notify(self, CodeForAction(action), 0);
        if (m_bar) {
            m_bar->setSliderPosition(m_pos);
        }
    });
    QObject::connect(m_bar, &QAbstractSlider::sliderMoved, m_bar, [this, self](int position) {
        // Kept for SIF_TRACKPOS queries while the thumb is held.
        m_trackPos = position;
        Notify(self, SB_THUMBTRACK, position);
    });
    QObject::connect(m_bar, &QAbstractSlider::sliderReleased, m_bar, [this, self] {
        // The parent gets the final thumb position and then SB_ENDSCROLL; Sync then shows the
        // position the parent set.
        int position = m_bar ? m_bar->sliderPosition() : m_pos;
        Notify(self, SB_THUMBPOSITION, position);
        Notify(self, SB_ENDSCROLL, 0);
        Sync();
    });
    Sync();
}

void ScrollBarClass::OnStateChanged(CWnd& wnd) {
    if (m_bar && wnd.Widget()) {
        m_bar->setGeometry(QRect(QPoint(0, 0), wnd.Widget()->size()));
    }
    Sync();
}

void ScrollBarClass::Notify(HWND self, UINT code, int pos) {
    // Nothing is sent when the control or its parent cannot be found.
    CWnd* wnd = CWnd::FromHandle(self);
    CWnd* parent = wnd ? wnd->GetParent() : nullptr;
    if (!parent) {
        return;
    }
    // The scroll code goes in the low word and the position, cast to WORD, in the high word;
    // lParam carries this control's handle.
    parent->SendMessage(m_vertical ? WM_VSCROLL : WM_HSCROLL,
                        MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                        reinterpret_cast<LPARAM>(self));
}

bool ScrollBarClass::DefProc(CWnd& wnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (message) {
    case SBM_SETSCROLLINFO: {
        // A null SCROLLINFO changes nothing and returns the current position.
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!info) {
            *result = m_pos;
            return true;
        }
        // Only the fields named in fMask change; the others keep their values before Clamp runs.
        if (info->fMask & SIF_RANGE) {
            m_min = info->nMin;
            m_max = info->nMax;
        }
        if (info->fMask & SIF_PAGE) {
            m_page = info->nPage;
        }
        if (info->fMask & SIF_POS) {
            m_pos = info->nPos;
        }
        Clamp();
        // The disabled flag is recomputed only under SIF_DISABLENOSCROLL: range 0 to 99 with page
        // 100 disables the arrows, while page 50 leaves them enabled.
        if (info->fMask & SIF_DISABLENOSCROLL) {
            // Nothing to scroll when the page covers the whole range.
            m_arrowsDisabled = m_min >= m_max || static_cast<int>(m_page) > m_max - m_min;
        }
        Sync();
        *result = m_pos;
        return true;
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!info) {
            return true;
        }
        if (info->fMask & SIF_RANGE) {
            info->nMin = m_min;
            info->nMax = m_max;
        }
        if (info->fMask & SIF_PAGE) {
            info->nPage = m_page;
        }
        if (info->fMask & SIF_POS) {
            info->nPos = m_pos;
        }
        if (info->fMask & SIF_TRACKPOS) {
            // While the thumb is held, this is the last drag position; otherwise it is the current
            // position.
            info->nTrackPos = m_bar && m_bar->isSliderDown() ? m_trackPos : m_pos;
        }
        *result = TRUE;
        return true;
    }
    // SBM_SETPOS and SBM_SETRANGE both return the position from before the change.
    case SBM_SETPOS: {
        *result = m_pos;
        // Going through intptr_t keeps the sign of a negative position.
        m_pos = static_cast<int>(static_cast<std::intptr_t>(wParam));
        Clamp();
        Sync();
        return true;
    }
    case SBM_GETPOS:
        *result = m_pos;
        return true;
    case SBM_SETRANGE:
        *result = m_pos;
        m_min = static_cast<int>(static_cast<std::intptr_t>(wParam));
        m_max = static_cast<int>(lParam);
        Clamp();
        Sync();
        return true;
    case WM_ERASEBKGND:
        *result = TRUE; // the Qt scroll bar paints the whole control
        return true;
    case WM_KEYDOWN: {
        // The keys of a scroll bar with the focus.
        const UINT code = ScrollCodeForKey(wParam);
        // Keys without a scroll code, and any key on a disabled bar, are taken without telling the
        // parent.
        if (code == SB_ENDSCROLL || m_arrowsDisabled) {
            return true;
        }
        HWND self = wnd.m_hWnd;
        if (code == SB_THUMBTRACK) {
            // Home and End take the thumb to the top or the bottom, as dragging it there does.
            const int position = wParam == VK_HOME ? m_min : MaxPos();
            Notify(self, SB_THUMBTRACK, position);
            // The parent may destroy the control while handling the first notification; then no
            // further notifications are sent.
            if (IsWindow(self)) {
                Notify(self, SB_THUMBPOSITION, position);
            }
        } else {
            Notify(self, code, 0);
        }
        if (IsWindow(self)) {
            Notify(self, SB_ENDSCROLL, 0);
        }
        return true;
    }
    case WM_MOUSEWHEEL: {
        // A notch is a line step, told to the parent as the arrows tell it; a disabled bar
        // (nothing to scroll) stays silent as it does for its arrows.
        const int steps = m_wheel.Add(GET_WHEEL_DELTA_WPARAM(wParam));
        // Positive steps scroll up: steps of -3 send SB_LINEDOWN three times and then
        // SB_ENDSCROLL.
        if (m_arrowsDisabled || steps == 0) {
            return true;
        }
        HWND self = wnd.m_hWnd;
        for (int i = 0; i < std::abs(steps) && IsWindow(self); ++i) {
            Notify(self, steps > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        }
        if (IsWindow(self)) {
            Notify(self, SB_ENDSCROLL, 0);
        }
        return true;
    }
    default:
        // Any other message is left to the caller's default handling.
        return false;
    }
}
