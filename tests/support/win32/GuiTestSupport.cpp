// The GUI tests' view of the Win32 backend: the thread's message queue, a window's pixels read
// back from its device context, a menu item's type and state as the system keeps them.
#include "GuiTestSupport.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/win32/FocusMark.h"
#include "platform/menu/CMenu.h"

#include <cstdlib>
#include <windows.h>

namespace gui_test {

void SetEnvironment(const char* name, const char* value) {
    ::_putenv_s(name, value);
}

void RunPendingMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Not ours to take: the loop that the quit request is meant for sees it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void RunMessagesFor(std::chrono::milliseconds duration) {
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(duration.count());
    for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
        ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        RunPendingMessages();
    }
}

Picture GrabWindow(CWnd& wnd) {
    HWND hwnd = wnd.GetSafeHwnd();
    // Whatever is waiting to be painted, the children's too, is painted first.
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RunPendingMessages();
    RECT client{};
    ::GetClientRect(hwnd, &client);
    Picture picture;
    picture.width = client.right;
    picture.height = client.bottom;
    if (picture.width <= 0 || picture.height <= 0) {
        return picture;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = ::GetDC(hwnd);
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    // The window's device context reads what the window shows, its children included.
    ::BitBlt(memory, 0, 0, picture.width, picture.height, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* row = static_cast<const std::uint32_t*>(bits);
    picture.pixels.reserve(static_cast<std::size_t>(picture.width * picture.height));
    for (int i = 0; i < picture.width * picture.height; ++i) {
        const std::uint32_t bgra = row[i];
        picture.pixels.push_back(RGB(static_cast<BYTE>(bgra >> 16), static_cast<BYTE>(bgra >> 8), static_cast<BYTE>(bgra)));
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(bitmap);
    ::ReleaseDC(hwnd, screen);
    return picture;
}

namespace {

// Pointer messages that the desktop queues for the pointer's real position become WM_NULL before
// they are dispatched. Sent messages (the tests' own) never pass a message hook.
LRESULT CALLBACK DropPointerMessages(int code, WPARAM removing, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removing == PM_REMOVE &&
        ((msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) || msg->message == WM_MOUSELEAVE ||
         msg->message == WM_MOUSEHOVER)) {
        msg->message = WM_NULL;
    }
    return ::CallNextHookEx(nullptr, code, removing, lParam);
}

} // namespace

PointerShield::PointerShield()
    : m_handle(::SetWindowsHookExW(WH_GETMESSAGE, &DropPointerMessages, nullptr, ::GetCurrentThreadId())) {}

PointerShield::~PointerShield() {
    if (m_handle) {
        ::UnhookWindowsHookEx(static_cast<HHOOK>(m_handle));
    }
}

void NoteKeyboardNavigation() {
    MSG tab{};
    tab.message = WM_KEYDOWN;
    tab.wParam = VK_TAB;
    NoteFocusMarkInput(tab);
}

void NotePointerPress() {
    MSG press{};
    press.message = WM_LBUTTONDOWN;
    NoteFocusMarkInput(press);
}

namespace {

bool ItemInfo(const CMenu& menu, UINT item, UINT flags, MENUITEMINFOW* info) {
    info->cbSize = sizeof(*info);
    info->fMask = MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_DATA;
    return ::GetMenuItemInfoW(menu.GetSafeHmenu(), item, (flags & MF_BYPOSITION) != 0, info) != FALSE;
}

} // namespace

UINT MenuItemFlags(const CMenu& menu, UINT item, UINT flags) {
    MENUITEMINFOW info{};
    if (!ItemInfo(menu, item, flags, &info)) {
        return 0xFFFFFFFF;
    }
    // The system keeps every separator disabled (MFS_GRAYED); the layer's records say only what
    // the menu was built with.
    const UINT state = (info.fType & MFT_SEPARATOR) != 0 ? info.fState & ~MFS_GRAYED : info.fState;
    return info.fType | state | (info.hSubMenu != nullptr ? MF_POPUP : 0);
}

UINT_PTR MenuItemData(const CMenu& menu, UINT item, UINT flags) {
    MENUITEMINFOW info{};
    return ItemInfo(menu, item, flags, &info) ? info.dwItemData : 0;
}

// --- Ticks the test hands over ---

namespace {

struct HeldTimer {
    const TimerHold* hold;
    HWND window;
    UINT_PTR id;
};

// The timers held on this thread; the system's ticks for them become WM_NULL before they are
// dispatched, as the pointer shield does with pointer messages. The test's own WM_TIMER is sent
// and never passes the hook.
thread_local std::vector<HeldTimer> t_heldTimers;

LRESULT CALLBACK DropHeldTicks(int code, WPARAM removing, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removing == PM_REMOVE && msg->message == WM_TIMER) {
        for (const HeldTimer& held : t_heldTimers) {
            if (held.window == msg->hwnd && held.id == msg->wParam) {
                msg->message = WM_NULL;
                break;
            }
        }
    }
    return ::CallNextHookEx(nullptr, code, removing, lParam);
}

} // namespace

TimerHold::TimerHold(CWnd& wnd, UINT_PTR id)
    : m_handle(::SetWindowsHookExW(WH_GETMESSAGE, &DropHeldTicks, nullptr, ::GetCurrentThreadId())) {
    t_heldTimers.push_back({this, wnd.GetSafeHwnd(), id});
}

TimerHold::~TimerHold() {
    std::erase_if(t_heldTimers, [this](const HeldTimer& held) { return held.hold == this; });
    if (m_handle) {
        ::UnhookWindowsHookEx(static_cast<HHOOK>(m_handle));
    }
}

} // namespace gui_test
