#pragma once

// The tooltip service: a window may carry a tooltip text; resting the pointer over it for half a
// second shows the text in the desktop's tooltip, until the pointer moves to another window,
// leaves, or presses. Windows that let the pointer through to their parent (labels) have their
// tooltips shown all the same. The tooltip is the desktop's, not the skin's.

#include <string>
#include <string_view>

class CWnd;

inline constexpr int kToolTipDelayMs = 500;

// Empty removes the tooltip.
void SetToolTipText(CWnd& wnd, std::u16string_view text);
std::u16string GetToolTipText(const CWnd& wnd);
// The text shown now (empty when no tooltip is up); for tests.
std::u16string ShownToolTipText();

#if !defined(_WIN32)
// For the platform layer: the pointer over a window's widget (local coordinates), or gone.
class QPoint;
class WindowWidget;
void ToolTipPointerMoved(WindowWidget& widget, const QPoint& local);
void ToolTipPointerGone();
#endif
