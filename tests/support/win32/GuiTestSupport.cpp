// The GUI tests' view of the Win32 backend: the thread's message queue, a window's pixels read
// back from its device context, a menu item's type and state as the system keeps them.
#include "GuiTestSupport.h"

#include "platform/gdi/win32/ScreenCoordinates.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/win32/FocusMark.h"
#include "platform/gui/win32/MessageLoop.h"
#include "platform/gui/win32/WindowScale.h"
#include "platform/menu/CMenu.h"
#include "platform/menu/win32/ItemRecords.h"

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

namespace {

// What a device context shows in its top left width x height pixels.
Picture PixelsOf(HDC shown, int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    if (width <= 0 || height <= 0) {
        return picture;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(shown, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(shown);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, shown, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* row = static_cast<const std::uint32_t*>(bits);
    picture.pixels.reserve(static_cast<std::size_t>(width * height));
    for (int i = 0; i < width * height; ++i) {
        const std::uint32_t bgra = row[i];
        picture.pixels.push_back(RGB(static_cast<BYTE>(bgra >> 16), static_cast<BYTE>(bgra >> 8), static_cast<BYTE>(bgra)));
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(bitmap);
    return picture;
}

} // namespace

Picture GrabWindow(CWnd& wnd) {
    HWND hwnd = wnd.GetSafeHwnd();
    // Whatever is waiting to be painted, the children's too, is painted first.
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RunPendingMessages();
    RECT client{};
    ::GetClientRect(hwnd, &client);
    // The window's device context reads what the window shows, its children included.
    HDC screen = ::GetDC(hwnd);
    Picture picture = PixelsOf(screen, client.right, client.bottom);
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
    // The system holds the layer's record for an owner-drawn item; the program's data is in it.
    return ItemInfo(menu, item, flags, &info) ? menu_items::ProgramData(info.dwItemData) : 0;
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

// Desktop colours and popup menus

#include <atomic>
#include <thread>

namespace gui_test {

struct DesktopColours::Saved {
    std::vector<INT> indices;
    std::vector<COLORREF> colours;
};

DesktopColours::DesktopColours() : m_saved(std::make_unique<Saved>()) {}

DesktopColours::~DesktopColours() {
    if (!m_saved->indices.empty()) {
        ::SetSysColors(static_cast<int>(m_saved->indices.size()), m_saved->indices.data(),
                       m_saved->colours.data());
        RunPendingMessages();
    }
}

void DesktopColours::Set(std::initializer_list<Role> roles) {
    std::vector<INT> indices;
    std::vector<COLORREF> colours;
    for (const Role& role : roles) {
        // Each role's colour from before the first change is the one to give back.
        if (std::find(m_saved->indices.begin(), m_saved->indices.end(), role.index) ==
            m_saved->indices.end()) {
            m_saved->indices.push_back(role.index);
            m_saved->colours.push_back(::GetSysColor(role.index));
        }
        indices.push_back(role.index);
        colours.push_back(role.colour);
    }
    // The system tells every top-level window (WM_SYSCOLORCHANGE) and has them repainted.
    ::SetSysColors(static_cast<int>(indices.size()), indices.data(), colours.data());
    RunPendingMessages();
}

namespace {

// Posted behind the input to a popup: the tracking's loop reaches it once the input before it has
// been dealt with.
const UINT kInputDone = ::RegisterWindowMessageW(L"QuellmarkTestPopupInputDone");

HANDLE g_inputDone = nullptr;

// Sees each message of the tracking's own loop before the loop deals with it.
LRESULT CALLBACK WatchMenuLoop(int code, WPARAM wParam, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_MENU && msg->message == kInputDone && g_inputDone) {
        ::SetEvent(g_inputDone);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CALLBACK FindShownPopup(HWND window, LPARAM found) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) &&
        ::lstrcmpW(className, L"#32768") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// The system's popup window (class #32768), used from a thread of the test's own while the
// user-interface thread runs the tracking's loop: that loop takes input from the queue only.
// Input is posted to the popup as the system would queue it (pointer points on the screen, as a
// popup tracking the pointer reads them), followed by a marker that says it has been dealt with.
class Win32OpenPopup : public OpenPopup {
public:
    explicit Win32OpenPopup(HWND window) : m_window(window) {
        m_menu = reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0));
    }

    // The window is visible before its items are drawn; once the tracking's loop runs, they are.
    void WaitUntilDrawn() { Deliver({}); }

    HMENU Menu() const override { return m_menu; }
    bool IsOpen() const override { return ::IsWindow(m_window) && ::IsWindowVisible(m_window); }
    std::vector<RECT> ItemRects() const override {
        std::vector<RECT> rects;
        RECT frame{};
        ::GetWindowRect(m_window, &frame);
        const int count = ::GetMenuItemCount(m_menu);
        for (int item = 0; item < count; ++item) {
            RECT rect{};
            ::GetMenuItemRect(m_window, m_menu, static_cast<UINT>(item), &rect);
            ::OffsetRect(&rect, -frame.left, -frame.top);
            rects.push_back(rect);
        }
        return rects;
    }
    Picture Shot() const override {
        RECT frame{};
        ::GetWindowRect(m_window, &frame);
        HDC shown = ::GetWindowDC(m_window);
        Picture picture = PixelsOf(shown, frame.right - frame.left, frame.bottom - frame.top);
        ::ReleaseDC(m_window, shown);
        return picture;
    }
    int HotItem() const override {
        const int count = ::GetMenuItemCount(m_menu);
        for (int item = 0; item < count; ++item) {
            if ((::GetMenuState(m_menu, static_cast<UINT>(item), MF_BYPOSITION) & MF_HILITE) != 0) {
                return item;
            }
        }
        return -1;
    }
    void PressKey(UINT virtualKey) override {
        Deliver({{WM_KEYDOWN, virtualKey, 1}, {WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u)}});
    }
    void MovePointerTo(POINT at) override { Deliver({{WM_MOUSEMOVE, 0, ScreenPoint(at)}}); }
    void ReleaseRightButtonAt(POINT at) override { Deliver({{WM_RBUTTONUP, 0, ScreenPoint(at)}}); }
    void PressLeftButtonAt(POINT at) override { Deliver({{WM_LBUTTONDOWN, MK_LBUTTON, ScreenPoint(at)}}); }

private:
    struct Input {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    LPARAM ScreenPoint(POINT at) const {
        RECT frame{};
        ::GetWindowRect(m_window, &frame);
        return MAKELPARAM(frame.left + at.x, frame.top + at.y);
    }

    void Deliver(std::initializer_list<Input> inputs) {
        if (!IsOpen()) {
            return;
        }
        ::ResetEvent(g_inputDone);
        for (const Input& input : inputs) {
            ::PostMessageW(m_window, input.message, input.wParam, input.lParam);
        }
        ::PostMessageW(m_window, kInputDone, 0, 0);
        // Input that closes the popup ends the loop before it reaches the marker.
        const ULONGLONG until = ::GetTickCount64() + 10000;
        while (::WaitForSingleObject(g_inputDone, 20) == WAIT_TIMEOUT && IsOpen() &&
               ::GetTickCount64() < until) {
        }
    }

    HWND m_window;
    HMENU m_menu = nullptr;
};

} // namespace

void WithOpenPopup(const std::function<void()>& open, const std::function<void(OpenPopup&)>& step) {
    g_inputDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HHOOK hook = ::SetWindowsHookExW(WH_MSGFILTER, &WatchMenuLoop, nullptr, ::GetCurrentThreadId());
    std::atomic<bool> opened{false};
    std::thread user([&opened, &step] {
        HWND window = nullptr;
        const ULONGLONG until = ::GetTickCount64() + 10000;
        while (!window && !opened.load() && ::GetTickCount64() < until) {
            ::EnumWindows(FindShownPopup, reinterpret_cast<LPARAM>(&window));
            if (!window) {
                ::Sleep(10);
            }
        }
        if (!window) {
            return;
        }
        Win32OpenPopup popup(window);
        popup.WaitUntilDrawn();
        step(popup);
        popup.PressKey(VK_ESCAPE);
    });
    open();
    opened.store(true);
    user.join();
    ::UnhookWindowsHookEx(hook);
    ::CloseHandle(g_inputDone);
    g_inputDone = nullptr;
}

std::optional<int> TakeQuitRequest() {
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        return std::nullopt;
    }
    return static_cast<int>(msg.wParam);
}

} // namespace gui_test

// The desktop's handler for addresses

namespace gui_test {

// Wine hands an address to xdg-open, a mail address to xdg-email, both looked up in the PATH the
// test started with (Wine takes PATH from the Unix side, not from this process): the fakes there
// (fake-opener.in) write to one file of the build tree, which this process reaches through Wine's
// drive for the Unix file system.
struct FakeOpener::Setup {};

FakeOpener::FakeOpener() {
    std::string log = std::string("Z:") + QUELLMARK_FAKE_OPENER_LOG;
    std::replace(log.begin(), log.end(), '/', '\\');
    m_log = log;
    std::error_code ignored;
    std::filesystem::remove(m_log, ignored);
    std::filesystem::remove(log + ".part", ignored);
}

FakeOpener::~FakeOpener() {
    std::error_code ignored;
    std::filesystem::remove(m_log, ignored);
    std::filesystem::remove(m_log.string() + ".part", ignored);
}

} // namespace gui_test

// Keys, wheel and pointer

namespace gui_test {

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

} // namespace gui_test
