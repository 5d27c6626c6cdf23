#include "platform/gui/ToolTips.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/win32/ToolTipRelay.h"

#include <commctrl.h>
#include <map>
#include <string>

// The system's tooltip control, one for the program, showing the text of the window under the
// pointer after kToolTipDelayMs. It watches each window with a tooltip itself (TTF_SUBCLASS), so
// the windows' own procedures see nothing of it.

namespace {

std::map<HWND, std::u16string>& Texts() {
    static std::map<HWND, std::u16string> texts;
    return texts;
}

HWND g_tip = nullptr;
WNDPROC g_tipProcedure = nullptr;

// The innermost visible window at a screen point, from a window that contains it: also one that
// lets the pointer through.
HWND InnermostAt(HWND window, POINT screen) {
    for (HWND found = window;;) {
        POINT local = screen;
        ::ScreenToClient(found, &local);
        HWND child = ::ChildWindowFromPointEx(found, local, CWP_SKIPINVISIBLE);
        if (!child || child == found) {
            return found;
        }
        found = child;
    }
}

LRESULT CALLBACK ToolTipProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TTM_WINDOWFROMPOINT && lParam) {
        const POINT at = *reinterpret_cast<const POINT*>(lParam);
        HWND under = ::WindowFromPoint(at);
        return reinterpret_cast<LRESULT>(under ? InnermostAt(under, at) : nullptr);
    }
    return ::CallWindowProcW(g_tipProcedure, handle, message, wParam, lParam);
}

HWND ToolTipWindow() {
    static HWND tip = [] {
        INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&init);
        HWND made = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
        if (made) {
            ::SendMessageW(made, TTM_SETDELAYTIME, TTDT_INITIAL, kToolTipDelayMs);
            g_tipProcedure = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(made, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolTipProcedure)));
        }
        g_tip = made;
        return made;
    }();
    return tip;
}

TTTOOLINFOW ToolFor(HWND handle, std::u16string* text) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = ::GetParent(handle) ? ::GetParent(handle) : handle;
    tool.uId = reinterpret_cast<UINT_PTR>(handle);
    tool.lpszText = text ? reinterpret_cast<wchar_t*>(text->data()) : nullptr;
    return tool;
}

} // namespace

void SetToolTipText(CWnd& wnd, std::u16string_view text) {
    HWND handle = wnd.m_hWnd;
    auto& texts = Texts();
    auto found = texts.find(handle);
    // No tooltip where none was asked for: the control is made when the first text needs it, and
    // with it the common controls library (a label whose text fits asks for none).
    if (!handle || (text.empty() && found == texts.end())) {
        return;
    }
    HWND tip = ToolTipWindow();
    if (!tip) {
        return;
    }
    if (text.empty()) {
        TTTOOLINFOW tool = ToolFor(handle, nullptr);
        ::SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        texts.erase(found);
        return;
    }
    std::u16string& stored = texts[handle];
    bool added = found != texts.end();
    stored = std::u16string(text);
    TTTOOLINFOW tool = ToolFor(handle, &stored);
    ::SendMessageW(tip, added ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::u16string GetToolTipText(const CWnd& wnd) {
    auto found = Texts().find(wnd.m_hWnd);
    if (found == Texts().end() || !::IsWindow(found->first)) {
        return {};
    }
    return found->second;
}

std::u16string ShownToolTipText() {
    HWND tip = ToolTipWindow();
    if (!tip || !::IsWindowVisible(tip)) {
        return {};
    }
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    if (!::SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        return {};
    }
    auto found = Texts().find(reinterpret_cast<HWND>(tool.uId));
    return found == Texts().end() ? std::u16string() : found->second;
}

void RelayPointerToToolTip(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_tip || Texts().empty()) {
        return;
    }
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ClientToScreen(window, &at);
    HWND under = InnermostAt(window, at);
    // A window that gets its own pointer messages is watched by the control itself.
    if (under == window || Texts().count(under) == 0) {
        return;
    }
    ::ScreenToClient(under, &at);
    MSG relayed{};
    relayed.hwnd = under;
    relayed.message = message;
    relayed.wParam = wParam;
    relayed.lParam = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
    relayed.time = static_cast<DWORD>(::GetMessageTime());
    ::SendMessageW(g_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void ToolTipPointerLeft(HWND window) {
    if (!g_tip || !::IsWindowVisible(g_tip)) {
        return;
    }
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    if (!::SendMessageW(g_tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        return;
    }
    const auto shown = reinterpret_cast<HWND>(tool.uId);
    if (shown == window || ::IsChild(window, shown)) {
        ::SendMessageW(g_tip, TTM_POP, 0, 0);
    }
}
