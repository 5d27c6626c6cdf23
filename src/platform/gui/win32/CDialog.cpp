#include "platform/gui/CDialog.h"

#include "platform/gdi/CFont.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/win32/MessageLoop.h"
#include "platform/gui/win32/WindowData.h"
#include "platform/gui/win32/WindowScale.h"

#include <cstdio>

namespace {

bool IsPushButton(HWND handle) {
    wchar_t className[16] = {};
    ::GetClassNameW(handle, className, 16);
    if (::lstrcmpiW(className, L"Button") != 0) {
        return false;
    }
    DWORD type = static_cast<DWORD>(::GetWindowLongW(handle, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

} // namespace

CDialog::~CDialog() {
    if (m_hWnd && WindowData::Lookup(m_hWnd)) {
        DestroyWindow();
    }
}

BOOL CDialog::CreateFromTemplate(CWnd* parent) {
    std::optional<DialogTemplate> dialog = DialogTemplate::Load(m_templateId);
    if (!dialog) {
        std::fprintf(stderr, "CDialog: dialog template %u missing or unreadable\n", m_templateId);
        return FALSE;
    }
    m_endRequested = false;
    m_modalResult = -1;
    // The template's font, which the controls get as theirs (the labels start from it).
    m_font.reset();
    if (dialog->fontPoints > 0) {
        m_font = std::make_unique<CFont>();
        if (!m_font->CreatePointFont(dialog->fontPoints * 10, dialog->fontFace)) {
            m_font.reset();
        }
    }
    // Our templates are in pixels: the window and its controls are made at the template's
    // rectangles as they stand, never through dialog units.
    if (!CreateEx(dialog->exStyle, kWindowClassDialog, dialog->caption, dialog->style & ~WS_VISIBLE,
                  dialog->rect, parent, 0)) {
        return FALSE;
    }
    SetFont(GetDialogFont(), FALSE);
    for (const DialogControlTemplate& control : dialog->controls) {
        bool ownClass = false;
        const wchar_t* className = WindowData::SystemClassName(control.className, &ownClass);
        if (!className) {
            continue;
        }
        std::u16string text = control.text;
        const RECT r = WindowScale(m_hWnd).ToDevice(control.rect);
        HWND item = ::CreateWindowExW(control.exStyle, className, reinterpret_cast<const wchar_t*>(text.c_str()),
                                      control.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                      m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                                      ::GetModuleHandleW(nullptr), nullptr);
        if (item) {
            ::SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(GetDialogFont()), FALSE);
        }
    }
    HWND self = m_hWnd;
    LRESULT setFocus = SendMessage(WM_INITDIALOG);
    if (!::IsWindow(self) || m_endRequested) {
        return ::IsWindow(self) ? TRUE : FALSE;
    }
    if (dialog->style & WS_VISIBLE) {
        ShowWindow((dialog->style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    }
    // Like the system's dialog manager: the first tab stop gets the focus when the dialog is a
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
    if (!m_endRequested && IsWindow()) {
        if (!(GetStyle() & WS_VISIBLE)) {
            ShowWindow(SW_SHOWNORMAL);
        }
        bool ownerDisabled = false;
        if (m_parentWnd && m_parentWnd->IsWindowEnabled()) {
            m_parentWnd->EnableWindow(FALSE);
            ownerDisabled = true;
        }
        m_inModalLoop = true;
        if (!RunMessageLoop(m_endRequested)) {
            m_modalResult = -1;
        }
        m_inModalLoop = false;
        // The owner comes back before the dialog goes, so the activation returns to it.
        if (ownerDisabled && m_parentWnd->IsWindow()) {
            m_parentWnd->EnableWindow(TRUE);
        }
    }
    int result = m_modalResult;
    if (m_hWnd) {
        DestroyWindow();
    }
    return result;
}

void CDialog::EndDialog(int result) {
    m_modalResult = result;
    m_endRequested = true;
    ShowWindow(SW_HIDE);
    // The loop looks at the request after each message: make sure one comes.
    if (m_inModalLoop) {
        PostMessage(WM_NULL);
    }
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // A child dialog is part of its parent's keyboard interface, as a control is. The keys are
    // handled here rather than by IsDialogMessageW, whose Enter needs a default push button
    // (which owner-drawn buttons never are) and whose arrows would move the focus between
    // the controls where the program's own windows give the arrows their meaning.
    if (!msg || msg->message != WM_KEYDOWN || (GetStyle() & WS_CHILD)) {
        return FALSE;
    }
    switch (msg->wParam) {
    case VK_ESCAPE:
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
        return TRUE;
    case VK_RETURN: {
        HWND focus = ::GetFocus();
        if (focus && ::GetParent(focus) == m_hWnd && IsPushButton(focus)) {
            ::SendMessageW(focus, BM_CLICK, 0, 0);
        } else {
            SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
        }
        return TRUE;
    }
    case VK_TAB:
        MoveFocus(::GetKeyState(VK_SHIFT) < 0);
        return TRUE;
    default:
        return FALSE;
    }
}

void CDialog::MoveFocus(bool backwards) {
    HWND focus = ::GetFocus();
    if (focus && !::IsChild(m_hWnd, focus)) {
        focus = nullptr;
    }
    HWND next = ::GetNextDlgTabItem(m_hWnd, focus, backwards ? TRUE : FALSE);
    if (next) {
        ::SetFocus(next);
    }
}
