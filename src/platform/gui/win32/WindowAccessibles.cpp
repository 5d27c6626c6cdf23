/*
 * Gives screen readers MSAA objects for windows whose WindowData marks a list, an announcement or
 * a list-item role, and answers WM_GETOBJECT with them. ObjectFor picks the class from the
 * requested object id and the WindowData flags. No object caches anything: each call reads the
 * window's WindowData and child windows afresh, so entries, counts and texts follow the window as
 * it is now. OwnerAccessible, ListAccessible and NoticeAccessible all sit on the owner window and
 * reach one another through kListObjectId and kNoticeObjectId. ListItemAccessible sits on the
 * entry window and finds its list through ListOwnerOf and ListIndexOf.
 */
#include "platform/gui/win32/WindowAccessibles.h"

#include "platform/gui/Accessibility.h"
#include "platform/gui/win32/AccessibleBase.h"
#include "platform/gui/win32/WindowData.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The listed entry that has the focus or holds it (its button), or null.
HWND FocusedEntry(const WindowData& owner) {
    // Only the first accessibleListCount entries are searched. A focus on a window inside an entry
    // (its button) also counts for that entry, and no focus at all gives null.
    const HWND focus = ::GetFocus();
    for (int i = 0; i < owner.accessibleListCount; ++i) {
        const HWND entry = owner.accessibleEntries[static_cast<std::size_t>(i)];
        if (focus && (focus == entry || ::IsChild(entry, focus))) {
            return entry;
        }
    }
    return nullptr;
}

bool ShowsOnScreen(HWND window) {
    // A visible window inside a minimised top-level window counts as not shown.
    return ::IsWindowVisible(window) && !::IsIconic(::GetAncestor(window, GA_ROOT));
}

// The list: its entries are the owner's child windows; only the first `count` of them are in it.
class ListAccessible : public AccessibleBase {
public:
    // Lives on the owner window, so Window() is the owner and its WindowData holds the entries.
    explicit ListAccessible(HWND owner) : AccessibleBase(owner, nullptr) {}

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) {
            return E_POINTER;
        }
        *parent = Gone() ? nullptr : ObjectOfWindow(Window(), OBJID_CLIENT);
        return Gone() ? RPC_E_DISCONNECTED : (*parent ? S_OK : S_FALSE);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) {
            return E_POINTER;
        }
        *count = Gone() ? 0 : Owner().accessibleListCount;
        return Gone() ? RPC_E_DISCONNECTED : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        // EntryOf rejects CHILDID_SELF (0), so asking for the list itself here is E_INVALIDARG.
        const HWND entry = EntryOf(child);
        if (!entry) {
            return E_INVALIDARG;
        }
        *object = ObjectOfWindow(entry, OBJID_CLIENT);
        return *object ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        // Only the list itself has a name and role here; its children answer through their own
        // entry objects.
        return IsSelf(child) ? Text(Owner().accessibleListName, name) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        return IsSelf(child) ? Number(ROLE_SYSTEM_LIST, role) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        if (!IsSelf(child)) {
            return E_INVALIDARG;
        }
        // State 0 while the owner shows on screen, otherwise invisible and offscreen together.
        return Number(ShowsOnScreen(Window()) ? 0 : STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN, state);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        return Gone() ? RPC_E_DISCONNECTED : Object(FocusedObject(), focus);
    }
    // One entry at a time is chosen: the one the keys are on.
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return Gone() ? RPC_E_DISCONNECTED : Object(FocusedObject(), selection);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        if (!left || !top || !width || !height) {
            return E_POINTER;
        }
        if (!IsSelf(child)) {
            return E_INVALIDARG;
        }
        // The area starts empty, and UnionRect skips empty rectangles, so the result is the screen
        // bounding box of the visible listed entries. Example: entries at (10,20)-(110,40) and
        // (10,40)-(110,60) give left 10, top 20, width 100, height 40. With none visible, all four
        // are 0.
        RECT area{};
        for (int i = 0; i < Owner().accessibleListCount; ++i) {
            const HWND entry = Owner().accessibleEntries[static_cast<std::size_t>(i)];
            RECT r;
            if (::IsWindowVisible(entry) && ::GetWindowRect(entry, &r)) {
                ::UnionRect(&area, &area, &r);
            }
        }
        *left = area.left;
        *top = area.top;
        *width = area.right - area.left;
        *height = area.bottom - area.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        // x and y are screen coordinates, matched against each entry's window rectangle. The first
        // visible listed entry containing the point wins; a point outside all of them gives
        // Object(nullptr).
        const POINT point{x, y};
        for (int i = 0; i < Owner().accessibleListCount; ++i) {
            const HWND entry = Owner().accessibleEntries[static_cast<std::size_t>(i)];
            RECT r;
            if (::IsWindowVisible(entry) && ::GetWindowRect(entry, &r) && ::PtInRect(&r, point)) {
                return Object(ObjectOfWindow(entry, OBJID_CLIENT), child);
            }
        }
        return Object(nullptr, child);
    }

private:
    const WindowData& Owner() const { return *WindowData::Lookup(Window()); }

    HWND EntryOf(const VARIANT& child) const {
        // Child ids are 1-based: lVal 1 is accessibleEntries[0]. Self (0), a non-VT_I4 variant or
        // an id past accessibleListCount gives null.
        if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > Owner().accessibleListCount) {
            return nullptr;
        }
        return Owner().accessibleEntries[static_cast<std::size_t>(child.lVal - 1)];
    }
    IDispatch* FocusedObject() const {
        const HWND entry = FocusedEntry(Owner());
        return entry ? ObjectOfWindow(entry, OBJID_CLIENT) : nullptr;
    }
};

// One entry of a list: read as one line (its window text) with its place in the list.
class ListItemAccessible : public AccessibleBase {
public:
    explicit ListItemAccessible(HWND entry) : AccessibleBase(entry, entry) {}

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) {
            return E_POINTER;
        }
        *parent = nullptr;
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        // Only a listed entry (index 0 or more) names the list object as its parent. An entry kept
        // past accessibleListCount, or outside any list, gets the base class's parent. GetParent
        // here is the same window ListOwnerOf looked up.
        if (const WindowData* owner = ListOwnerOf(Window()); owner && ListIndexOf(*owner, Window()) >= 0) {
            *parent = ObjectOfWindow(::GetParent(Window()), kListObjectId);
            return *parent ? S_OK : S_FALSE;
        }
        return AccessibleBase::get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        return IsSelf(child) ? Number(ROLE_SYSTEM_LISTITEM, role) : AccessibleBase::get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        if (!IsSelf(child)) {
            return AccessibleBase::get_accName(child, name);
        }
        const int length = ::GetWindowTextLengthW(Window());
        // The buffer holds length plus the terminator. resize then keeps only the characters
        // GetWindowTextW copied, which also drops the terminator.
        std::u16string text(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
        text.resize(static_cast<std::size_t>(
            ::GetWindowTextW(Window(), reinterpret_cast<wchar_t*>(text.data()), length + 1)));
        return Text(text, name);
    }
    // MSAA has no field for a place in a list: it is said as the description ("2 of 5").
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        const WindowData* owner = ListOwnerOf(Window());
        const int index = owner ? ListIndexOf(*owner, Window()) : -1;
        if (!IsSelf(child) || index < 0) {
            return AccessibleBase::get_accDescription(child, description);
        }
        // Example: index 1 with accessibleListCount 5 gives "2 of 5". The text is digits and ASCII
        // only, so widening each char to char16_t is exact.
        const std::string place = std::to_string(index + 1) + " of " + std::to_string(owner->accessibleListCount);
        return Text(std::u16string(place.begin(), place.end()), description);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        if (!IsSelf(child)) {
            return AccessibleBase::get_accState(child, state);
        }
        long flags = 0;
        // A disabled entry is unavailable and is neither focusable nor selectable.
        if (!::IsWindowEnabled(Window())) {
            flags |= STATE_SYSTEM_UNAVAILABLE;
        } else {
            flags |= STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
        }
        if (!ShowsOnScreen(Window())) {
            flags |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
        }
        // The entry the keys are on is the list's chosen one, also while its button has the focus.
        const HWND focus = ::GetFocus();
        // A focus on the entry itself makes it focused and selected. A focus on a window inside it
        // (its button) makes it selected only.
        if (focus == Window()) {
            flags |= STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED;
        } else if (focus && ::IsChild(Window(), focus)) {
            flags |= STATE_SYSTEM_SELECTED;
        }
        return Number(flags, state);
    }
    // The entry's child windows (its texts, its button), as the system's client object gives them;
    // said here too, since Wine's gives none of them.
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) {
            return E_POINTER;
        }
        *count = Gone() ? 0 : static_cast<long>(ChildWindows(Window()).size());
        return Gone() ? RPC_E_DISCONNECTED : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        const std::vector<HWND> children = ChildWindows(Window());
        // Ids are 1-based into the same ChildWindows order. Each child is given as its
        // OBJID_WINDOW object.
        if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > static_cast<long>(children.size())) {
            return E_INVALIDARG;
        }
        *object = ObjectOfWindow(children[static_cast<std::size_t>(child.lVal - 1)], OBJID_WINDOW);
        return *object ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        // Only a TAKEFOCUS request on the entry itself, while it is enabled and visible, moves the
        // focus. Every other request goes to the base class. S_OK does not depend on what SetFocus
        // returns.
        if (!IsSelf(child) || !(flags & SELFLAG_TAKEFOCUS) || !::IsWindowEnabled(Window()) ||
            !::IsWindowVisible(Window())) {
            return AccessibleBase::accSelect(flags, child);
        }
        ::SetFocus(Window());
        return S_OK;
    }
};

// What the window last announced: a live region whose name is the text.
class NoticeAccessible : public AccessibleBase {
public:
    explicit NoticeAccessible(HWND owner) : AccessibleBase(owner, nullptr) {}

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) {
            return E_POINTER;
        }
        *parent = Gone() ? nullptr : ObjectOfWindow(Window(), OBJID_CLIENT);
        return Gone() ? RPC_E_DISCONNECTED : (*parent ? S_OK : S_FALSE);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        return IsSelf(child) ? Text(Owner().accessibleNotice, name) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        return IsSelf(child) ? Number(ROLE_SYSTEM_STATICTEXT, role) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        if (!IsSelf(child)) {
            return E_INVALIDARG;
        }
        // An empty notice reads as invisible, so the live region shows only while it has text. It
        // is always read-only.
        const bool shown = !Owner().accessibleNotice.empty() && ShowsOnScreen(Window());
        return Number(STATE_SYSTEM_READONLY | (shown ? 0 : STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN), state);
    }

private:
    const WindowData& Owner() const { return *WindowData::Lookup(Window()); }
};

// The client area of a window with a list or announcements: its child windows as the system
// lists them, the list in place of its entries (at the first of them), the announcement last.
class OwnerAccessible : public AccessibleBase {
public:
    explicit OwnerAccessible(HWND window) : AccessibleBase(window, window) {}

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) {
            return E_POINTER;
        }
        *count = Gone() ? 0 : static_cast<long>(Children().size());
        return Gone() ? RPC_E_DISCONNECTED : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        // Children() is rebuilt for each call. A child window is given as its OBJID_WINDOW object.
        // The list and the notice are given as the owner's own ids, which come back through
        // ObjectFor as ListAccessible and NoticeAccessible.
        const std::vector<Child> children = Children();
        if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > static_cast<long>(children.size())) {
            return E_INVALIDARG;
        }
        const Child& chosen = children[static_cast<std::size_t>(child.lVal - 1)];
        *object = chosen.window ? ObjectOfWindow(chosen.window, OBJID_WINDOW) : ObjectOfWindow(Window(), chosen.id);
        return *object ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (Gone()) {
            return RPC_E_DISCONNECTED;
        }
        // While a listed entry holds the focus, the focus is reported as the list, so a reader
        // reaches the entry through the list's own get_accFocus.
        if (FocusedEntry(*WindowData::Lookup(Window()))) {
            return Object(ObjectOfWindow(Window(), kListObjectId), focus);
        }
        return AccessibleBase::get_accFocus(focus);
    }

private:
    struct Child {
        HWND window; // a child window, or null for an object of the window's own
        LONG id;     // then its object id
    };

    // Example: child windows A, E1, B, E2, where E1 and E2 are entries, give A, list, B, then the
    // notice if there is one. Every entry in accessibleEntries is hidden, listed or not. If no
    // entry is among the child windows, the list goes after them all.
    std::vector<Child> Children() const {
        const WindowData& data = *WindowData::Lookup(Window());
        std::vector<Child> children;
        bool listPlaced = false;
        for (HWND child : ChildWindows(Window())) {
            const auto& entries = data.accessibleEntries;
            if (data.hasAccessibleList && std::find(entries.begin(), entries.end(), child) != entries.end()) {
                if (!listPlaced) {
                    children.push_back({nullptr, kListObjectId});
                    listPlaced = true;
                }
                continue;
            }
            children.push_back({child, 0});
        }
        if (data.hasAccessibleList && !listPlaced) {
            children.push_back({nullptr, kListObjectId});
        }
        if (data.hasAccessibleNotice) {
            children.push_back({nullptr, kNoticeObjectId});
        }
        return children;
    }
};

// A window that has both a list or notice and the list-item role gets OwnerAccessible, since that
// check comes first. Null means the system's default object is used.
IAccessible* ObjectFor(HWND window, LONG objectId) {
    const WindowData* data = WindowData::Lookup(window);
    if (!data) {
        return nullptr;
    }
    switch (objectId) {
    case OBJID_CLIENT:
        // A window with a list or an announcement gets the owner object.
        if (data->hasAccessibleList || data->hasAccessibleNotice) {
            return new OwnerAccessible(window);
        }
        if (data->accessibleRole == static_cast<int>(AccessibleRole::ListItem)) {
            return new ListItemAccessible(window);
        }
        return nullptr;
    case kListObjectId:
        // The list and notice ids give an object only when the window has that part.
        return data->hasAccessibleList ? new ListAccessible(window) : nullptr;
    case kNoticeObjectId:
        return data->hasAccessibleNotice ? new NoticeAccessible(window) : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

WindowData* ListOwnerOf(HWND entry) {
    // Lookup gives null for a null parent or an unknown window.
    WindowData* owner = WindowData::Lookup(::GetParent(entry));
    if (!owner || !owner->hasAccessibleList) {
        return nullptr;
    }
    const auto& entries = owner->accessibleEntries;
    // Searches all of accessibleEntries, not only the first accessibleListCount.
    return std::find(entries.begin(), entries.end(), entry) != entries.end() ? owner : nullptr;
}

int ListIndexOf(const WindowData& owner, HWND entry) {
    // An entry found only past accessibleListCount counts as not listed and gives -1.
    const auto end = owner.accessibleEntries.begin() + owner.accessibleListCount;
    const auto it = std::find(owner.accessibleEntries.begin(), end, entry);
    return it == end ? -1 : static_cast<int>(it - owner.accessibleEntries.begin());
}

bool AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
    // The object id comes as a 32-bit value in a wider parameter.
    IAccessible* object = ObjectFor(window, static_cast<LONG>(static_cast<DWORD>(lParam)));
    if (!object) {
        return false;
    }
    // The system keeps its own reference for the reader (marshalled when it is another process).
    // A failure (a negative HRESULT, e.g. no COM on this thread) leaves the system's default.
    *answer = ::LresultFromObject(__uuidof(IAccessible), wParam, object);
    // The object is released whether or not LresultFromObject succeeded.
    object->Release();
    // Only a positive result is a usable reference. Zero or a negative HRESULT gives false, so the
    // caller falls back to default handling.
    return *answer > 0;
}
