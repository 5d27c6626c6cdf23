/*
 * Gives a static text control its platform behaviour. It paints the window text onto the window's
 * surface with the control's font and the palette's text colour, aligned according to the SS_
 * style, and reports the background as already erased. Changing the text or the enabled state
 * repaints the control, and without SS_NOTIFY, pointer hits pass through it.
 */
#include "platform/gui/qt/StaticClass.h"

#include "platform/gdi/qt/FontMapping.h"
#include "platform/gdi/qt/GlyphCacheBound.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/qt/WindowData.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

bool StaticClass::DefProc(CWnd& wnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (message) {
    case WM_PAINT:
        Paint(wnd);
        return true;
    case WM_ERASEBKGND:
        *result = TRUE; // the text stands on whatever lies behind the control
        return true;
    case WM_SETTEXT:
        *result = GenericDefWindowProc(wnd, message, wParam, lParam);
        wnd.Invalidate(TRUE);
        return true;
    // HTTRANSPARENT sends hits to whatever lies behind the control, so only an SS_NOTIFY control
    // gets mouse messages.
    case WM_NCHITTEST:
        *result = (wnd.GetStyle() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        return true;
    case WM_ENABLE:
        wnd.Invalidate(TRUE);
        return true;
    default:
        return false;
    }
}

void StaticClass::Paint(CWnd& wnd) {
    PAINTSTRUCT paint;
    wnd.BeginPaint(&paint);
    RECT client;
    wnd.GetClientRect(&client);
    DWORD style = wnd.GetStyle();
    // Left, top and word-wrapped is used for SS_LEFT and for any style type not listed below.
    int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
        break;
    case SS_RIGHT:
        flags = Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
        break;
    case SS_LEFTNOWORDWRAP:
        flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs;
        break;
    default:
        break;
    }
    // SS_CENTERIMAGE draws one vertically centred line without wrapping: SS_CENTER becomes
    // horizontally and vertically centred on a single line.
    if (style & SS_CENTERIMAGE) {
        flags = (flags & ~(Qt::AlignTop | Qt::TextWordWrap)) | Qt::AlignVCenter | Qt::TextSingleLine;
    }
    QImage& surface = wnd.Surface();
    // A null surface skips the drawing, but EndPaint still pairs with BeginPaint.
    if (!surface.isNull()) {
        QPainter painter(&surface);
        painter.setFont(FontForHandle(wnd.GetFont()));
        QPalette::ColorGroup group = wnd.IsWindowEnabled() ? QPalette::Active : QPalette::Disabled;
        painter.setPen(QApplication::palette().color(group, QPalette::WindowText));
        const QString text = QString::fromStdU16String(wnd.GetWindowText());
        GlyphCacheBound::NoteText(text);
        // The rectangle starts at the client origin and uses right and bottom as its width and
        // height.
        painter.drawText(QRect(0, 0, client.right, client.bottom), flags, text);
    }
    wnd.EndPaint(&paint);
}
