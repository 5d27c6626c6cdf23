// The GUI tests' view of the Win32 backend: the thread's message queue, a window's pixels read
// back from its device context, a menu item's type and state as the system keeps them.
#include "GuiTestSupport.h"

#include "platform/gdi/win32/ScreenCoordinates.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/win32/FocusMark.h"
#include "platform/gui/win32/MessageLoop.h"
#include "platform/gui/win32/WindowScale.h"
#include "platform/menu/CMenu.h"

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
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
bool IsTestsOwnPointerMessage(const MSG& msg);

LRESULT CALLBACK DropPointerMessages(int code, WPARAM removing, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removing == PM_REMOVE && !IsTestsOwnPointerMessage(*msg) &&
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

// Keys, wheel and pointer

namespace {

// The pointer messages the tests posted and the queue has not given back yet: the pointer shield
// lets these through.
std::vector<std::pair<HWND, UINT>>& PostedPointerMessages() {
    static std::vector<std::pair<HWND, UINT>> posted;
    return posted;
}

bool IsTestsOwnPointerMessage(const MSG& msg) {
    auto& posted = PostedPointerMessages();
    const auto found = std::find(posted.begin(), posted.end(), std::make_pair(msg.hwnd, msg.message));
    if (found == posted.end()) {
        return false;
    }
    posted.erase(found);
    return true;
}

// What is queued, each message handled as the program's message loop handles it.
void RunQueueAsTheLoopDoes() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchLoopMessage(msg);
    }
}

void PostPointerMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    PostedPointerMessages().emplace_back(handle, message);
    ::PostMessageW(handle, message, wParam, lParam);
}

POINT DeviceClientPoint(HWND handle, POINT client) {
    return WindowScale(handle).ToDevice(client);
}

LPARAM PointLParam(POINT point) {
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

// The modifiers as the thread's key state shows them (GetKeyState) while they are held.
class HeldModifiers {
public:
    explicit HeldModifiers(unsigned modifiers) {
        ::GetKeyboardState(m_saved);
        BYTE state[256];
        std::copy(std::begin(m_saved), std::end(m_saved), std::begin(state));
        const auto hold = [&state](std::initializer_list<int> keys, bool down) {
            for (int key : keys) {
                state[key] = down ? 0x80 : 0;
            }
        };
        hold({VK_SHIFT, VK_LSHIFT}, (modifiers & kShift) != 0);
        hold({VK_CONTROL, VK_LCONTROL}, (modifiers & kControl) != 0);
        hold({VK_MENU, VK_LMENU}, (modifiers & kAlt) != 0);
        ::SetKeyboardState(state);
    }
    ~HeldModifiers() { ::SetKeyboardState(m_saved); }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    BYTE m_saved[256] = {};
};

} // namespace

void PressKey(CWnd& window, UINT virtualKey, unsigned modifiers) {
    HWND target = ::GetFocus();
    if (!target) {
        target = window.GetSafeHwnd();
    }
    const HeldModifiers held(modifiers);
    const auto scan = static_cast<LPARAM>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    // Through the queue, as the desktop's keys come: the loop's filters see them, and the
    // characters TranslateMessage makes of them follow.
    ::PostMessageW(target, WM_KEYDOWN, virtualKey, scan | 1);
    RunQueueAsTheLoopDoes();
    // The key up goes where the focus is now.
    if (HWND now = ::GetFocus()) {
        target = now;
    }
    ::PostMessageW(target, WM_KEYUP, virtualKey, scan | 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31));
    RunQueueAsTheLoopDoes();
}

void TurnWheel(CWnd& window, POINT client, int delta) {
    HWND handle = window.GetSafeHwnd();
    POINT at = DeviceClientPoint(handle, client);
    ::ClientToScreen(handle, &at);
    PostPointerMessage(handle, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                       PointLParam(at));
    RunQueueAsTheLoopDoes();
}

void MovePointer(CWnd& window, POINT client) {
    HWND handle = window.GetSafeHwnd();
    PostPointerMessage(handle, WM_MOUSEMOVE, 0, PointLParam(DeviceClientPoint(handle, client)));
    RunQueueAsTheLoopDoes();
}

void ClickPointer(CWnd& window, POINT client) {
    HWND handle = window.GetSafeHwnd();
    const LPARAM at = PointLParam(DeviceClientPoint(handle, client));
    PostPointerMessage(handle, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostPointerMessage(handle, WM_LBUTTONUP, 0, at);
    RunQueueAsTheLoopDoes();
}

void PointerLeaves(CWnd& window) {
    PostPointerMessage(window.GetSafeHwnd(), WM_MOUSELEAVE, 0, 0);
    RunQueueAsTheLoopDoes();
}

void SetPointerPosition(POINT screen) {
    const POINT device = screen::ToDevice(screen);
    ::SetCursorPos(device.x, device.y);
}

namespace {

// The stand-in handler's log (a Unix name given by the tests' environment, reached through
// Wine's Z: drive). Wine's browser stand-in hands the address to xdg-open, the first in PATH of
// which is the tests' own (set up by CMake).
std::string OpenerLog() {
    const char* unixPath = std::getenv("QUELLMARK_TEST_OPENER_LOG");
    if (!unixPath || !*unixPath) {
        return {};
    }
    std::string path = std::string("Z:") + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Wine's browser stand-in adds a '/' after a bare host ("http://192.0.2.7/"); the program handed
// the address without it.
std::string WithoutWinesSlash(std::string address) {
    const std::size_t scheme = address.find("://");
    if (scheme != std::string::npos && address.size() > scheme + 4 && address.back() == '/' &&
        address.find('/', scheme + 3) == address.size() - 1) {
        address.pop_back();
    }
    return address;
}

} // namespace

RecordingOpener::RecordingOpener() {
    const std::string log = OpenerLog();
    if (!log.empty()) {
        ::DeleteFileA(log.c_str());
    }
}

RecordingOpener::~RecordingOpener() = default;

std::vector<std::string> RecordingOpener::WaitForCall(std::chrono::milliseconds timeout) const {
    const std::string log = OpenerLog();
    if (log.empty()) {
        return {};
    }
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
    do {
        std::ifstream in(log);
        std::vector<std::string> call;
        for (std::string line; std::getline(in, line);) {
            if (line == "--end--") {
                if (!call.empty()) {
                    call.front() = WithoutWinesSlash(call.front());
                }
                return call;
            }
            call.push_back(line);
        }
        RunMessagesFor(std::chrono::milliseconds(50));
    } while (::GetTickCount64() < end);
    return {};
}

} // namespace gui_test
