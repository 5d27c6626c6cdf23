#include "platform/gui/CWnd.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/win32/ScreenCoordinates.h"
#include "platform/gui/CScrollBar.h"
#include "platform/gui/win32/WindowData.h"
#include "platform/gui/win32/WindowScale.h"

#include <memory>
#include <unordered_map>

namespace {

// Reinterprets char16_t as wchar_t, both 16 bits on Windows; the pointer is valid only while text
// is unchanged.
const wchar_t* Wide(std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Objects for windows that no object owns (a dialog's control before DDX_Control, another
// program's window): they call the API on the handle and are dropped once the handle is gone.
// The window is never theirs to destroy, not even when the program ends.
struct StandInDeleter {
    // Clearing the handle first makes ~CWnd skip DestroyWindow, since it checks m_hWnd before
    // anything else.
    void operator()(CWnd* wnd) const {
        wnd->m_hWnd = nullptr;
        delete wnd;
    }
};
using StandIn = std::unique_ptr<CWnd, StandInDeleter>;

std::unordered_map<HWND, StandIn>& StandIns() {
    static std::unordered_map<HWND, StandIn> objects;
    return objects;
}

void DropStandIn(std::unordered_map<HWND, StandIn>::iterator at) {
    StandIns().erase(at);
}

void DropDeadStandIns() {
    auto& objects = StandIns();
    for (auto at = objects.begin(); at != objects.end();) {
        if (::IsWindow(at->first)) {
            ++at;
            continue;
        }
        auto dead = at++;
        DropStandIn(dead);
    }
}

// Count of live ForegroundRequestsHeld objects; while above zero, SetForegroundWindow only reports
// success.
int& ForegroundHolds() {
    static int holds = 0;
    return holds;
}

// Places for SetWindowPos: the special objects stand for the system's special handles.
HWND InsertAfterHandle(const CWnd* insertAfter) {
    // A null insertAfter means top, like wndTop; any other object gives its own handle.
    if (!insertAfter || insertAfter == &CWnd::wndTop) {
        return HWND_TOP;
    }
    if (insertAfter == &CWnd::wndBottom) {
        return HWND_BOTTOM;
    }
    if (insertAfter == &CWnd::wndTopMost) {
        return HWND_TOPMOST;
    }
    if (insertAfter == &CWnd::wndNoTopMost) {
        return HWND_NOTOPMOST;
    }
    return insertAfter->m_hWnd;
}

// Read from the current style bits, so it reflects WS_CHILD as the window has it now.
bool IsChildWindow(HWND handle) {
    return (static_cast<DWORD>(::GetWindowLongW(handle, GWL_STYLE)) & WS_CHILD) != 0;
}

// A window's place as the layer gives it, in logical pixels: a child's in its parent's client
// area (scaled whole), a top-level window's on the screen (its corner a screen point, its size
// scaled by the window's DPI).
RECT PlaceToDevice(const WindowScale& scale, bool child, const RECT& place) {
    if (child) {
        return scale.ToDevice(place);
    }
    const POINT corner = screen::ToDevice(POINT{place.left, place.top});
    return RECT{corner.x, corner.y, corner.x + scale.ToDevice(static_cast<int>(place.right - place.left)),
                corner.y + scale.ToDevice(static_cast<int>(place.bottom - place.top))};
}

// The screen point of a window's client origin, in logical pixels: client and screen points
// differ by it, so a conversion there and back is exact.
POINT LogicalClientOrigin(HWND handle) {
    POINT origin{0, 0};
    ::ClientToScreen(handle, &origin);
    return screen::ToLogical(origin);
}

RECT Offset(RECT rect, POINT by) {
    ::OffsetRect(&rect, by.x, by.y);
    return rect;
}

// EnumWindows callback: keeps only this process's windows and always returns TRUE so every
// top-level window is visited.
BOOL CALLBACK CollectTopLevel(HWND handle, LPARAM list) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(handle, &process);
    if (process == ::GetCurrentProcessId()) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(handle);
    }
    return TRUE;
}

} // namespace

// Marker objects, compared only by address in InsertAfterHandle.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd && Data()) {
        DestroyWindow();
    }
}

WindowData* CWnd::Data() const {
    WindowData* data = WindowData::Lookup(m_hWnd);
    return data && data->owner == this ? data : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd || !::IsWindow(hWnd)) {
        return nullptr;
    }
    if (WindowData* data = WindowData::Lookup(hWnd)) {
        return data->owner;
    }
    auto& objects = StandIns();
    if (auto found = objects.find(hWnd); found != objects.end()) {
        return found->second.get();
    }
    DropDeadStandIns();
    StandIn object(new CWnd);
    object->m_hWnd = hWnd;
    return objects.emplace(hWnd, std::move(object)).first->second.get();
}

BOOL CWnd::IsWindow() const {
    return m_hWnd && ::IsWindow(m_hWnd) ? TRUE : FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, std::u16string_view className, std::u16string_view windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id) {
    // An object holds at most one window; a second CreateEx fails without touching the first.
    if (m_hWnd) {
        return FALSE;
    }
    bool ownClass = false;
    const wchar_t* systemClass = WindowData::SystemClassName(className, &ownClass);
    // Fails for a class name WindowData does not know, or for a child asked for without a created
    // parent.
    if (!systemClass || ((style & WS_CHILD) && (!parent || !parent->m_hWnd))) {
        return FALSE;
    }
    std::u16string name(windowName);
    // A child's id travels where a top-level window's menu would.
    HMENU menuOrId = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    // For the layer's own classes, the window procedure attaches the object during creation, so it
    // is told beforehand which object to attach. The expectation is cleared right after, whether
    // or not creation succeeded.
    if (ownClass) {
        WindowData::ExpectCreation(this);
    }
    const bool child = (style & WS_CHILD) != 0;
    // A child's rectangle scales by its parent's DPI; a top-level window uses the scale of a null
    // handle.
    const RECT place = PlaceToDevice(WindowScale(child ? parent->m_hWnd : nullptr), child, rect);
    HWND handle = ::CreateWindowExW(exStyle, systemClass, Wide(name), style, place.left, place.top,
                                    place.right - place.left, place.bottom - place.top, parent ? parent->m_hWnd : nullptr,
                                    menuOrId, ::GetModuleHandleW(nullptr), nullptr);
    WindowData::ExpectCreation(nullptr);
    if (!handle) {
        return FALSE;
    }
    // System classes are subclassed after creation instead; if that fails, the new window is
    // destroyed so it never exists without its object.
    if (!ownClass && !WindowData::Subclass(handle, this)) {
        ::DestroyWindow(handle);
        return FALSE;
    }
    // Success also needs the attach to have set m_hWnd to this very handle.
    return m_hWnd == handle ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() {
    // The window procedure detaches the object at WM_NCDESTROY (m_hWnd null, PostNcDestroy).
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    // Refuses when the object already has a window, the handle is null or already owned, or,
    // below, the window belongs to another thread or process.
    if (m_hWnd || !hWnd || WindowData::Lookup(hWnd)) {
        return FALSE;
    }
    DWORD process = 0;
    if (::GetWindowThreadProcessId(hWnd, &process) != ::GetCurrentThreadId() || process != ::GetCurrentProcessId()) {
        return FALSE;
    }
    if (auto found = StandIns().find(hWnd); found != StandIns().end()) {
        DropStandIn(found);
    }
    if (!WindowData::Subclass(hWnd, this)) {
        return FALSE;
    }
    // Called only after WindowData::Subclass succeeded.
    PreSubclassWindow();
    return TRUE;
}

// --- Messages ---

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

// Saves and restores the current message around WindowProc, so a nested message handled by the
// same object leaves the outer handler's message intact; time and pt stay zero.
LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    MSG saved = m_currentMsg;
    m_currentMsg = MSG{};
    m_currentMsg.hwnd = m_hWnd;
    m_currentMsg.message = message;
    m_currentMsg.wParam = wParam;
    m_currentMsg.lParam = lParam;
    LRESULT result = WindowProc(message, wParam, lParam);
    m_currentMsg = saved;
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowData::CallDefault(m_hWnd, message, wParam, lParam);
}

// Pointer positions in the client area, sizes and owner-draw rectangles reach the handlers in
// logical pixels, screen points in the layer's logical screen.
POINT CWnd::MessageClientPoint(LPARAM lParam) const {
    // Signed extraction keeps negative coordinates, such as a captured pointer left of or above
    // the client area.
    return WindowScale(m_hWnd).ToLogical(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

POINT CWnd::MessageScreenPoint(LPARAM lParam) const {
    return screen::ToLogical(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

SIZE CWnd::MessageClientSize(LPARAM lParam) const {
    const WindowScale scale(m_hWnd);
    // WM_SIZE packs width and height as unsigned 16-bit words; each is scaled on its own.
    return SIZE{scale.ToLogical(static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam)))),
                scale.ToLogical(static_cast<int>(HIWORD(static_cast<std::uintptr_t>(lParam))))};
}

DRAWITEMSTRUCT* CWnd::MessageDrawItem(DRAWITEMSTRUCT* request, DRAWITEMSTRUCT* scratch) const {
    // The item's rectangle in the control's logical pixels; the drawing context scales.
    *scratch = *request;
    scratch->rcItem = WindowScale(request->hwndItem).ToLogical(request->rcItem);
    return scratch;
}

BOOL CWnd::EraseBackgroundOn(HDC dc) {
    // The system's context for the erase, drawn on through an object of the layer for the
    // handler's time only.
    CDC context;
    context.Attach(dc);
    const BOOL erased = OnEraseBkgnd(&context);
    context.Detach();
    return erased;
}

// --- Family ---

CWnd* CWnd::GetParent() const {
    // FromHandle turns a null result from GetParent into a null CWnd.
    return FromHandle(::GetParent(m_hWnd));
}

HWND CWnd::GetDlgItemHandle(int id) const {
    return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
}

int CWnd::GetDlgCtrlID() const {
    return m_hWnd ? ::GetDlgCtrlID(m_hWnd) : 0;
}

CWnd* CWnd::GetTopLevelParent() const {
    return m_hWnd ? FromHandle(::GetAncestor(m_hWnd, GA_ROOT)) : nullptr;
}

CWnd* CWnd::GetWindow(UINT cmd) const {
    return m_hWnd ? FromHandle(::GetWindow(m_hWnd, cmd)) : nullptr;
}

// --- Text, style, properties ---

void CWnd::SetWindowText(std::u16string_view text) {
    std::u16string copy(text);
    ::SetWindowTextW(m_hWnd, Wide(copy));
}

std::u16string CWnd::GetWindowText() const {
    // The buffer holds the length plus one for the terminator; the result is trimmed to the
    // characters actually copied, and a failure gives an empty string.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLength()) + 1, u'\0');
    int length = ::GetWindowTextW(m_hWnd, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

int CWnd::GetWindowTextLength() const {
    return m_hWnd ? ::GetWindowTextLengthW(m_hWnd) : 0;
}

DWORD CWnd::GetStyle() const {
    return m_hWnd ? static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)) : 0;
}

DWORD CWnd::GetExStyle() const {
    return m_hWnd ? static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)) : 0;
}

namespace {

BOOL ModifyLong(HWND handle, int index, DWORD remove, DWORD add, UINT swpFlags) {
    if (!handle) {
        return FALSE;
    }
    auto old = static_cast<DWORD>(::GetWindowLongW(handle, index));
    // Example: removing WS_BORDER from a window without it leaves changed equal to old, so nothing
    // is written and FALSE comes back.
    DWORD changed = (old & ~remove) | add;
    if (changed == old) {
        return FALSE;
    }
    ::SetWindowLongW(handle, index, static_cast<LONG>(changed));
    // Nonzero swpFlags are added to a no-move, no-size, no-z-order SetWindowPos, which makes the
    // system act on the new bits.
    if (swpFlags) {
        ::SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    }
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

BOOL CWnd::SetProp(std::u16string_view name, std::intptr_t value) {
    std::u16string key(name);
    if (!m_hWnd || key.empty()) {
        return FALSE;
    }
    // A zero value removes the property rather than storing it, so GetProp returns zero both for
    // unset and for cleared; an empty name is refused.
    if (value == 0) {
        ::RemovePropW(m_hWnd, Wide(key));
        return TRUE;
    }
    return ::SetPropW(m_hWnd, Wide(key), reinterpret_cast<HANDLE>(value));
}

std::intptr_t CWnd::GetProp(std::u16string_view name) const {
    std::u16string key(name);
    if (!m_hWnd || key.empty()) {
        return 0;
    }
    return reinterpret_cast<std::intptr_t>(::GetPropW(m_hWnd, Wide(key)));
}

// --- Visibility and state ---

BOOL CWnd::ShowWindow(int cmd) {
    return m_hWnd ? ::ShowWindow(m_hWnd, cmd) : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    return m_hWnd ? ::IsWindowVisible(m_hWnd) : FALSE;
}

BOOL CWnd::IsIconic() const {
    return m_hWnd ? ::IsIconic(m_hWnd) : FALSE;
}

namespace {

// Windows takes the focus from a window being disabled and leaves it nowhere. The layer keeps it
// parked there, as a disabled window keeps it on the other backend: a button greyed out while it
// works is still where the keyboard user stands, and takes the focus back when it is enabled again,
// unless the focus has gone somewhere else meanwhile.
HWND g_parkedFocus = nullptr;

bool FocusIsNowhereIn(HWND window) {
    const HWND focus = ::GetFocus();
    // True when no window has the focus or only the window's top-level ancestor holds it.
    return !focus || focus == ::GetAncestor(window, GA_ROOT);
}

HWND ParkedFocus() {
    // The parked handle is forgotten once its window is gone or the focus has landed somewhere
    // real, so an old park never pulls the focus back.
    if (g_parkedFocus && (!::IsWindow(g_parkedFocus) || !FocusIsNowhereIn(g_parkedFocus))) {
        g_parkedFocus = nullptr;
    }
    return g_parkedFocus;
}

} // namespace

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!m_hWnd) {
        return FALSE;
    }
    // Example: disabling the focused button parks it; enabling it later gives it the focus again,
    // provided the focus is still nowhere by then. The return value is the system's answer:
    // nonzero when the window was disabled before.
    const bool hadFocus = !enable && ::GetFocus() == m_hWnd;
    const BOOL wasDisabled = ::EnableWindow(m_hWnd, enable);
    if (hadFocus) {
        g_parkedFocus = m_hWnd;
    } else if (enable && ParkedFocus() == m_hWnd) {
        g_parkedFocus = nullptr;
        ::SetFocus(m_hWnd);
    }
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd ? ::IsWindowEnabled(m_hWnd) : FALSE;
}

// --- Geometry ---

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    // Coordinates are logical: a child's relative to its parent's client area, a top-level
    // window's on the screen.
    const RECT place = PlaceToDevice(WindowScale(m_hWnd), IsChildWindow(m_hWnd), RECT{x, y, x + width, y + height});
    ::MoveWindow(m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    const RECT place = PlaceToDevice(WindowScale(m_hWnd), IsChildWindow(m_hWnd), RECT{x, y, x + cx, y + cy});
    return ::SetWindowPos(m_hWnd, InsertAfterHandle(insertAfter), place.left, place.top, place.right - place.left,
                          place.bottom - place.top, flags);
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (!rect) {
        return;
    }
    RECT device{};
    if (!::GetWindowRect(m_hWnd, &device)) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // The corner is converted as a screen point and the size by the window's own scale, as
    // PlaceToDevice does for a top-level window.
    const POINT corner = screen::ToLogical(POINT{device.left, device.top});
    const RECT size = WindowScale(m_hWnd).ToLogical(RECT{0, 0, device.right - device.left, device.bottom - device.top});
    *rect = Offset(size, corner);
}

void CWnd::GetClientRect(RECT* rect) const {
    if (!rect) {
        return;
    }
    // A failed call leaves an empty rectangle rather than the caller's old value.
    if (!::GetClientRect(m_hWnd, rect)) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    *rect = WindowScale(m_hWnd).ToLogical(*rect);
}

void CWnd::ClientToScreen(POINT* point) const {
    // The client origin is read on each call, so a window that has moved converts correctly.
    const POINT origin = LogicalClientOrigin(m_hWnd);
    *point = POINT{point->x + origin.x, point->y + origin.y};
}

void CWnd::ClientToScreen(RECT* rect) const {
    *rect = Offset(*rect, LogicalClientOrigin(m_hWnd));
}

void CWnd::ScreenToClient(POINT* point) const {
    const POINT origin = LogicalClientOrigin(m_hWnd);
    *point = POINT{point->x - origin.x, point->y - origin.y};
}

void CWnd::ScreenToClient(RECT* rect) const {
    const POINT origin = LogicalClientOrigin(m_hWnd);
    *rect = Offset(*rect, POINT{-origin.x, -origin.y});
}

int CWnd::SetWindowRgn(const CRgn* region, BOOL redraw) {
    return SetWindowRgn(region ? region->GetSafeHandle() : nullptr, redraw);
}

int CWnd::SetWindowRgn(HRGN region, BOOL redraw) {
    WindowData* data = WindowData::Lookup(m_hWnd);
    if (!m_hWnd) {
        return 0;
    }
    // The window keeps the logical shape, to give it again at another DPI.
    if (data) {
        data->SetLogicalRegion(region);
    }
    return WindowData::ApplyRegion(m_hWnd, region, data ? data->dpi : WindowScale(m_hWnd).Dpi(), redraw);
}

// --- Focus, capture, activation ---

CWnd* CWnd::SetFocus() {
    // Any parked focus is cleared because the focus is placed explicitly now; the window reported
    // as previous is the parked one, when there was one.
    const HWND parked = ParkedFocus();
    g_parkedFocus = nullptr;
    const HWND previous = ::SetFocus(m_hWnd);
    return FromHandle(parked ? parked : previous);
}

CWnd* CWnd::GetFocus() {
    const HWND parked = ParkedFocus();
    // A parked window reads as focused, so callers see the disabled control still holding the
    // keyboard.
    return FromHandle(parked ? parked : ::GetFocus());
}

CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}

ForegroundRequestsHeld::ForegroundRequestsHeld() {
    ++ForegroundHolds();
}

ForegroundRequestsHeld::~ForegroundRequestsHeld() {
    --ForegroundHolds();
}

BOOL CWnd::SetForegroundWindow() {
    if (!m_hWnd) {
        return FALSE;
    }
    // A held request is not passed to the system but still reports success.
    if (ForegroundHolds() > 0) {
        return TRUE;
    }
    return ::SetForegroundWindow(m_hWnd);
}

CWnd* CWnd::SetActiveWindow() {
    return m_hWnd ? FromHandle(::SetActiveWindow(m_hWnd)) : nullptr;
}

CWnd* CWnd::GetLastActivePopup() const {
    return m_hWnd ? FromHandle(::GetLastActivePopup(m_hWnd)) : nullptr;
}

// --- Painting ---

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    // A null rect invalidates the whole client area; a given rect is logical and is converted to
    // device pixels first.
    if (!rect) {
        ::InvalidateRect(m_hWnd, nullptr, erase);
        return;
    }
    const RECT device = WindowScale(m_hWnd).ToDevice(*rect);
    ::InvalidateRect(m_hWnd, &device, erase);
}

void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::GetUpdateRect(RECT* rect) const {
    // rect may be null to ask only whether an update is pending; when given, it comes back in
    // logical pixels.
    BOOL pending = ::GetUpdateRect(m_hWnd, rect, FALSE);
    if (rect) {
        *rect = WindowScale(m_hWnd).ToLogical(*rect);
    }
    return pending;
}

HDC CWnd::BeginPaint(PAINTSTRUCT* paint) {
    HDC dc = ::BeginPaint(m_hWnd, paint);
    // Only rcPaint is converted; the same structure later goes to EndPaint.
    paint->rcPaint = WindowScale(m_hWnd).ToLogical(paint->rcPaint);
    return dc;
}

void CWnd::EndPaint(const PAINTSTRUCT* paint) {
    ::EndPaint(m_hWnd, paint);
}

// --- Timers ---

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
    WindowData* data = Data();
    // Only owned windows get timers, and the id reserved for the leave watch is refused so no
    // caller replaces it. Ids are recorded so that KillTimer and IsTimerRunning answer from the
    // set.
    if (!data || id == WindowData::kLeaveWatchTimer || !::SetTimer(m_hWnd, id, elapseMs, nullptr)) {
        return 0;
    }
    data->timers.insert(id);
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    WindowData* data = Data();
    // An id not recorded here is never killed, which also keeps the reserved leave-watch timer out
    // of reach.
    if (!data || !data->timers.erase(id)) {
        return FALSE;
    }
    return ::KillTimer(m_hWnd, id);
}

bool CWnd::IsTimerRunning(UINT_PTR id) const {
    WindowData* data = Data();
    return data && data->timers.count(id) != 0;
}

// --- Icon, font ---

HICON CWnd::GetIcon(BOOL bigIcon) const {
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, bigIcon ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::SetFont(HFONT font, BOOL redraw) {
    // Only the low word carries the redraw flag, TRUE or FALSE.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw ? TRUE : FALSE, 0));
}

HFONT CWnd::GetFont() const {
    return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
}

// --- Functions on handles ---

BOOL LogicalCursorPos(POINT* point) {
    // The parentheses call the API function itself, even if a function-like macro of that name
    // exists.
    if (!point || !(::GetCursorPos)(point)) {
        return FALSE;
    }
    *point = screen::ToLogical(*point);
    return TRUE;
}

void ServePendingSends() {
    // A peek without removing anything delivers the sends of other threads waiting on this one.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

std::vector<HWND> EnumTopLevelWindows() {
    // Example: windows A on top, then B, then C, come back as C, B, A.
    std::vector<HWND> result;
    ::EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&result));
    // The system lists them top of the z-order first; the newest window is usually on top.
    return {result.rbegin(), result.rend()};
}

// Returns the first window in z-order whose property is non-null; null when none has it or the
// name is empty.
HWND FindTopLevelWindowWithProp(std::u16string_view name) {
    std::u16string key(name);
    if (key.empty()) {
        return nullptr;
    }
    struct Search {
        const wchar_t* name;
        HWND found;
    } search{Wide(key), nullptr};
    // Any top-level window of the desktop: the one carrying the mark may be another process's.
    ::EnumWindows(
        [](HWND handle, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            if (::GetPropW(handle, s->name)) {
                s->found = handle;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Returns TRUE only when a PreTranslateMessage consumed the message; a message dispatched normally
// also returns FALSE. The walk stops at the first window without WS_CHILD, so the owners of popups
// are not asked.
BOOL DispatchInputMessage(MSG* msg) {
    if (!msg || !::IsWindow(msg->hwnd)) {
        return FALSE;
    }
    // From the window that gets the message up to its top-level window, each may take it first.
    for (HWND handle = msg->hwnd; handle;) {
        if (WindowData* data = WindowData::Lookup(handle); data && data->owner->PreTranslateMessage(msg)) {
            return TRUE;
        }
        if (!(::GetWindowLongW(handle, GWL_STYLE) & WS_CHILD)) {
            break;
        }
        handle = ::GetParent(handle);
    }
    ::TranslateMessage(msg);
    ::DispatchMessageW(msg);
    return FALSE;
}
