/*
 * Builds a dialog from its template and runs it. CreateFromTemplate creates the dialog window
 * hidden and creates each control with a default owner that the control's window record keeps. It
 * then sends WM_INITDIALOG, shows the dialog and may give the first tab stop the focus. DoModal
 * disables an enabled parent and runs a nested event loop until EndDialog, which records the
 * result, hides the dialog and exits the loop through m_loop; DoModal destroys the dialog
 * afterwards. PreTranslateMessage maps Escape, Enter and Tab to cancel, OK or a button click, and
 * focus moves.
 */
#include "platform/gui/CDialog.h"

#include "platform/gdi/CFont.h"
#include "platform/gui/qt/ButtonClass.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/qt/MessageDispatcher.h"
#include "platform/gui/qt/WindowClass.h"
#include "platform/gui/qt/WindowData.h"

#include <QEventLoop>
#include <cstdio>

CDialog::~CDialog() {
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL CDialog::CreateFromTemplate(CWnd* parent) {
    std::optional<DialogTemplate> dialog = DialogTemplate::Load(m_templateId);
    if (!dialog) {
        std::fprintf(stderr, "CDialog: dialog template %u missing or unreadable\n", m_templateId);
        return FALSE;
    }
    // Reset so that an object created again starts over; -1 stays the result unless EndDialog sets
    // another.
    m_endRequested = false;
    m_modalResult = -1;
    // The template's font, which the controls get as theirs (the labels start from it).
    m_font.reset();
    if (dialog->fontPoints > 0) {
        m_font = std::make_unique<CFont>();
        // CreatePointFont takes tenths of a point, so an 8-point template asks for 80. A font that
        // fails to be created is dropped.
        if (!m_font->CreatePointFont(dialog->fontPoints * 10, dialog->fontFace)) {
            m_font.reset();
        }
    }
    // Created without WS_VISIBLE so that the controls and WM_INITDIALOG all come before anything
    // is shown.
    if (!CreateEx(dialog->exStyle, kWindowClassDialog, dialog->caption, dialog->style & ~WS_VISIBLE,
                  dialog->rect, parent, 0)) {
        return FALSE;
    }
    for (const DialogControlTemplate& control : dialog->controls) {
        std::unique_ptr<CWnd> owner = MakeDefaultOwner(control.className);
        if (!owner->CreateEx(control.exStyle, control.className, control.text, control.style, control.rect,
                             this, static_cast<UINT>(control.id))) {
            // A control that fails to be created is skipped, and its owner is destroyed with the
            // loop variable; the remaining controls are still made.
            continue;
        }
        owner->SetFont(GetDialogFont(), FALSE);
        // From here the window record holds the owner. DestroyWindow buries it, and SubclassWindow
        // can take its place.
        WindowData::Lookup(owner->m_hWnd)->defaultOwner = std::move(owner);
    }
    // Kept because a WM_INITDIALOG handler may destroy the dialog, and destruction clears m_hWnd.
    HWND self = m_hWnd;
    LRESULT setFocus = SendMessage(WM_INITDIALOG);
    if (!::IsWindow(self) || m_endRequested) {
        // If the dialog was ended during initialisation, this returns TRUE without showing it as
        // long as the window still stands, and DoModal then skips its loop.
        return ::IsWindow(self) ? TRUE : FALSE;
    }
    if (dialog->style & WS_VISIBLE) {
        ShowWindow((dialog->style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    }
    // Like the platform's dialog manager: the first tab stop gets the focus when the dialog is a
    // visible top-level window and its initialisation did not choose one itself.
    if (setFocus && !(GetStyle() & WS_CHILD) && IsWindowVisible()) {
        MoveFocus(false);
    }
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    if (!CreateFromTemplate(m_parentWnd)) {
        return -1;
    }
    MessageDispatcher* dispatcher = MessageDispatcher::EnsureCreated();
    // The loop is skipped when EndDialog already ran or the window is gone.
    if (!m_endRequested && IsWindow()) {
        if (!(GetStyle() & WS_VISIBLE)) {
            ShowWindow(SW_SHOWNORMAL);
        }
        bool ownerDisabled = false;
        // Only a parent that this call disabled is enabled again, and only if that parent still
        // exists.
        if (m_parentWnd && m_parentWnd->IsWindowEnabled()) {
            m_parentWnd->EnableWindow(FALSE);
            ownerDisabled = true;
        }
        QEventLoop loop;
        // EndDialog exits the loop through m_loop, which is cleared before the loop on the stack
        // goes away.
        m_loop = &loop;
        if (!m_endRequested && !dispatcher->RunModalLoop(loop)) {
            m_modalResult = -1;
        }
        m_loop = nullptr;
        if (ownerDisabled && m_parentWnd->IsWindow()) {
            m_parentWnd->EnableWindow(TRUE);
        }
    }
    int result = m_modalResult;
    DestroyWindow();
    return result;
}

void CDialog::EndDialog(int result) {
    // EndDialog hides the dialog but does not destroy it; DoModal destroys it after its loop. When
    // EndDialog is called during WM_INITDIALOG, m_loop is null and m_endRequested alone stops
    // DoModal.
    m_modalResult = result;
    m_endRequested = true;
    ShowWindow(SW_HIDE);
    if (m_loop) {
        MessageDispatcher::EnsureCreated()->ExitModalLoop(*m_loop);
    }
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // A child dialog is part of its parent's keyboard interface, as a control is.
    if (!msg || msg->message != WM_KEYDOWN || (GetStyle() & WS_CHILD)) {
        return FALSE;
    }
    switch (msg->wParam) {
    case VK_ESCAPE:
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
        return TRUE;
    case VK_RETURN: {
        CWnd* focus = CWnd::GetFocus();
        WindowData* focusData = focus ? WindowData::Lookup(focus->m_hWnd) : nullptr;
        // Enter clicks the focused control when it is a button placed directly on this dialog;
        // otherwise it sends IDOK. For example, focus in an edit box gives IDOK.
        if (focusData && dynamic_cast<ButtonClass*>(focusData->windowClass.get()) &&
            focus->GetParent() == this) {
            focus->SendMessage(BM_CLICK);
        } else {
            SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
        }
        return TRUE;
    }
    case VK_TAB:
        // A negative key state means Shift is held, which moves the focus backwards.
        MoveFocus(GetKeyState(VK_SHIFT) < 0);
        return TRUE;
    default:
        return FALSE;
    }
}

void CDialog::MoveFocus(bool backwards) {
    WindowData* data = WindowData::Lookup(m_hWnd);
    if (!data) {
        return;
    }
    std::vector<WindowData*> stops;
    for (WindowData* child : data->children) {
        // Only the child's own flags count, not those of its ancestors.
        if ((child->style & WS_TABSTOP) && (child->style & WS_VISIBLE) && !(child->style & WS_DISABLED)) {
            stops.push_back(child);
        }
    }
    if (stops.empty()) {
        return;
    }
    if (backwards) {
        std::reverse(stops.begin(), stops.end());
    }
    auto current = std::find_if(stops.begin(), stops.end(),
                                [](const WindowData* stop) { return stop->handle == WindowData::s_focus; });
    // Example: with stops A, B, C and C focused, the next stop is A. Backwards from A, the list is
    // C, B, A and the next stop is C. Focus outside the stops gives the first stop, or the last
    // one when going backwards.
    WindowData* next = current == stops.end() || current + 1 == stops.end() ? stops.front() : *(current + 1);
    if (CWnd* wnd = next->owner) {
        wnd->SetFocus();
    }
}
