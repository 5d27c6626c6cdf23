#include "platform/gui/qt/DialogClass.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/qt/WindowData.h"

bool DialogClass::DefProc(CWnd& wnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
    *result = 0;
    switch (message) {
    case WM_ERASEBKGND:
        if (WindowData* data = WindowData::Lookup(wnd.m_hWnd)) {
            FillPaintRegion(*data, DialogFaceColor());
        }
        *result = TRUE;
        return true;
    case WM_CLOSE:
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
        return true;
    case WM_INITDIALOG:
        *result = TRUE;
        return true;
    case WM_SETFOCUS:
        // A child dialog is a group of controls, not a control: like the platform's dialog
        // manager it hands the focus on to its first tab stop, which keys can then act on.
        // A list entry given the focus for itself keeps it.
        if (WindowData* data = WindowData::Lookup(wnd.m_hWnd);
            data && data->IsChild() && WindowData::s_focusKept != wnd.m_hWnd) {
            for (WindowData* child : data->children) {
                if ((child->style & WS_TABSTOP) && (child->style & WS_VISIBLE) &&
                    !(child->style & WS_DISABLED) && child->owner) {
                    child->owner->SetFocus();
                    break;
                }
            }
        }
        return true;
    default:
        return false;
    }
}
