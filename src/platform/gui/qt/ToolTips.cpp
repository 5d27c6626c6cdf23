/*
 * Shows each window's tooltip after a delay, driven by the pointer-move and pointer-gone notices
 * from the window widgets. One process-wide state records the window whose tip waits on a
 * single-shot timer, where the pointer rests, and which window's tip is up with its text.
 * ToolTipPointerMoved finds the deepest window with a tip under the pointer through the windows'
 * own tree and starts the timer when that target changes. When the timer fires, ShowPending shows
 * the tip only if the window still exists, still has text and is visible up its chain.
 * SetToolTipText hides a shown tip whose text changed, so the new text shows only after the
 * pointer moves again and the delay passes.
 */
#include "platform/gui/ToolTips.h"

#include "platform/gdi/qt/GlyphCacheBound.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/qt/WindowData.h"
#include "platform/gui/qt/WindowWidget.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

namespace {

struct ToolTipState {
    // A QPointer, so it reads null if the timer object is gone; Timer() creates it on first use,
    // parented to the application.
    QPointer<QTimer> timer;
    HWND pending = nullptr; // the window whose tip waits for the delay
    QPoint pendingAt;       // where the pointer rests, screen coordinates
    HWND shown = nullptr;   // the window whose tip is up
    // The text as it was shown; SetToolTipText compares against it to tell whether the tip is
    // outdated.
    std::u16string shownText;
};

ToolTipState& State() {
    static ToolTipState state;
    return state;
}

// The deepest visible window with a tooltip under `local` of `data`'s client area, walking the
// windows' own tree so that children that let the pointer through count too.
WindowData* TipWindowAt(WindowData* data, QPoint local) {
    // A window's own tip counts only when no child under the point has one; among overlapping
    // children, a later one in the list wins.
    WindowData* found = data->toolTip.empty() ? nullptr : data;
    for (WindowData* child : data->children) {
        if (!child->IsChild() || !(child->style & WS_VISIBLE) || !child->widget) {
            continue;
        }
        const QRect geometry = child->widget->geometry();
        if (!geometry.contains(local)) {
            continue;
        }
        // The point becomes child-local: a child at (10, 20) sees the pointer at (15, 25) as (5,
        // 5).
        if (WindowData* deeper = TipWindowAt(child, local - geometry.topLeft())) {
            found = deeper;
        }
    }
    return found;
}

void HideShown() {
    ToolTipState& state = State();
    if (state.shown) {
        QToolTip::hideText();
    }
    state.shown = nullptr;
    state.shownText.clear();
}

void ShowPending() {
    ToolTipState& state = State();
    WindowData* data = WindowData::Lookup(state.pending);
    // Cleared before the checks, so a failed show does not block the timer from starting again on
    // the next move over the same window.
    state.pending = nullptr;
    if (!data || data->toolTip.empty() || !data->IsVisibleChain()) {
        return;
    }
    const QString text = QString::fromStdU16String(data->toolTip);
    GlyphCacheBound::NoteText(text);
    QToolTip::showText(state.pendingAt, text, data->widget.data());
    state.shown = data->handle;
    state.shownText = data->toolTip;
}

QTimer& Timer() {
    ToolTipState& state = State();
    if (!state.timer) {
        state.timer = new QTimer(qApp);
        state.timer->setSingleShot(true);
        QObject::connect(state.timer, &QTimer::timeout, state.timer, [] { ShowPending(); });
    }
    return *state.timer;
}

} // namespace

void SetToolTipText(CWnd& wnd, std::u16string_view text) {
    WindowData* data = WindowData::Lookup(wnd.m_hWnd);
    if (!data) {
        return;
    }
    data->toolTip = std::u16string(text);
    ToolTipState& state = State();
    // Setting the same text again leaves the tip up; only a change hides it.
    if (state.shown == wnd.m_hWnd && state.shownText != data->toolTip) {
        HideShown();
    }
}

std::u16string GetToolTipText(const CWnd& wnd) {
    WindowData* data = WindowData::Lookup(wnd.m_hWnd);
    return data ? data->toolTip : std::u16string();
}

std::u16string ShownToolTipText() {
    return State().shown ? State().shownText : std::u16string();
}

void ToolTipPointerMoved(WindowWidget& widget, const QPoint& local) {
    WindowData* data = WindowData::Lookup(widget.Handle());
    WindowData* target = data ? TipWindowAt(data, local) : nullptr;
    ToolTipState& state = State();
    HWND handle = target ? target->handle : nullptr;
    // This early return also keeps the pending state untouched, so no second timer starts for a
    // tip that is already up.
    if (handle && handle == state.shown) {
        return; // the tip that is up stays while the pointer stays on its window
    }
    HideShown();
    if (!handle) {
        state.pending = nullptr;
        if (state.timer) {
            state.timer->stop();
        }
        return;
    }
    state.pendingAt = widget.mapToGlobal(local);
    // Moves within the same waiting window only update pendingAt and keep the delay running, so
    // the tip appears where the pointer last rested.
    if (handle != state.pending) {
        state.pending = handle;
        Timer().start(kToolTipDelayMs);
    }
}

// Cancels a waiting tip and hides a shown one; the next pointer move starts the delay afresh.
void ToolTipPointerGone() {
    ToolTipState& state = State();
    state.pending = nullptr;
    if (state.timer) {
        state.timer->stop();
    }
    HideShown();
}
