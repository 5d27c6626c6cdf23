/*
 * Creates a button window and draws owner-drawn buttons when the parent hands a WM_DRAWITEM
 * request back.
 */
#include "platform/gui/CButton.h"

BOOL CButton::Create(std::u16string_view caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, kWindowClassButton, caption, style, rect, parent, id);
}

UINT CButton::GetButtonStyle() const {
    return GetStyle() & 0xFFFF;
}

void CButton::DrawItem(DRAWITEMSTRUCT*) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) {
        return FALSE;
    }
    // Returning TRUE tells the parent the request was taken, so the parent skips default
    // processing.
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    if (result) {
        *result = TRUE;
    }
    return TRUE;
}
