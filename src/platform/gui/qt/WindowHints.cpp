#include "platform/gui/qt/WindowHints.h"

#include <QWidget>

void ResizeWindowWidget(QWidget& widget, DWORD style, const QSize& size) {
    const bool fixed = (style & WS_CHILD) == 0 && (style & WS_THICKFRAME) == 0;
    if (fixed) {
        // Minimum and maximum move with the size, so the program can still resize it itself.
        widget.setFixedSize(size);
        return;
    }
    widget.resize(size);
}
