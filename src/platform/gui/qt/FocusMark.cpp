/*
 * Draws a frame around the window with keyboard focus, shown after keyboard navigation and hidden
 * by a pointer press. The shown flag and an optional colour are the shared state; each change
 * repaints the focus window, and RefreshFocusMark repaints both windows when the focus moves.
 * PaintFocusMark draws only for a WindowWidget whose handle is the current focus.
 */
#include "platform/gui/FocusMark.h"

#include "platform/gui/qt/WindowData.h"
#include "platform/gui/qt/WindowWidget.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <optional>

namespace {

bool s_shown = false;
// Unset until SetFocusMarkColor is called; painting then uses the palette's highlight colour.
std::optional<QColor> s_colour;

// Two pixels wide: one pixel in a single colour is easily lost on a skin's busy edges.
constexpr int kMarkWidth = 2;

void UpdateFocusWindow() {
    WindowData* data = WindowData::Lookup(WindowData::s_focus);
    if (data && data->widget) {
        data->widget->update();
    }
}

} // namespace

void SetFocusMarkColor(COLORREF colour) {
    s_colour = QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    if (s_shown) {
        UpdateFocusWindow();
    }
}

bool IsFocusMarkShown() {
    return s_shown;
}

void NoteKeyboardNavigation() {
    if (s_shown) {
        return;
    }
    s_shown = true;
    UpdateFocusWindow();
}

void NotePointerPress() {
    if (!s_shown) {
        return;
    }
    s_shown = false;
    UpdateFocusWindow();
}

void PaintFocusMark(QPainter& painter, const QWidget& widget) {
    const auto* owner = dynamic_cast<const WindowWidget*>(&widget);
    if (!s_shown || !owner || owner->Handle() != WindowData::s_focus) {
        return;
    }
    const QColor colour = s_colour.value_or(QApplication::palette().color(QPalette::Highlight));
    const QRect r = widget.rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), kMarkWidth), colour);
    // QRect's bottom() is top plus height minus one, so for top 0 and height 20 the band covers
    // rows 18 and 19.
    painter.fillRect(QRect(r.left(), r.bottom() - kMarkWidth + 1, r.width(), kMarkWidth), colour);
    painter.fillRect(QRect(r.left(), r.top(), kMarkWidth, r.height()), colour);
    painter.fillRect(QRect(r.right() - kMarkWidth + 1, r.top(), kMarkWidth, r.height()), colour);
}

void RefreshFocusMark(HWND previous, HWND current) {
    if (!s_shown) {
        return;
    }
    // Repainting the old window removes its mark and repainting the new one draws it.
    for (HWND handle : {previous, current}) {
        WindowData* data = WindowData::Lookup(handle);
        if (data && data->widget) {
            data->widget->update();
        }
    }
}
