/*
 * Implements the backend's MSAA object base. The constructor may obtain the system's standard
 * client object for a window. Each IAccessible call first checks, through Gone, that the window
 * still exists and is still in WindowData; then it forwards to that standard object or falls back
 * to a fixed default. Text, Number and Object fill the out parameters in the shape readers expect.
 * ObjectOfWindow and ChildWindows reach other windows' objects. The reference count starts at one
 * and deletes the object when the last Release brings it to zero, while a process-wide counter
 * tracks how many objects exist.
 */
#include "platform/gui/win32/AccessibleBase.h"

#include "platform/gui/win32/WindowData.h"

// Raised in the constructor and lowered in the destructor, across all threads, so Alive reads zero
// once every object handed to readers has been released.
std::atomic<int> AccessibleBase::s_alive{0};

int AccessibleBase::Alive() {
    return s_alive;
}

AccessibleBase::AccessibleBase(HWND window, HWND standardFor) : m_window(window) {
    ++s_alive;
    // With a null standardFor no standard object is made, and every call below answers with its
    // default.
    if (standardFor) {
        ::CreateStdAccessibleObject(standardFor, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&m_standard));
    }
}

AccessibleBase::~AccessibleBase() {
    --s_alive;
    // Gives back the reference that CreateStdAccessibleObject handed to the constructor.
    if (m_standard) {
        m_standard->Release();
    }
}

bool AccessibleBase::Gone() const {
    // Both checks are needed: a live handle whose WindowData lookup gives null is no longer the
    // backend's, and a destroyed handle has no data to look up.
    return !::IsWindow(m_window) || !WindowData::Lookup(m_window);
}

bool AccessibleBase::IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

HRESULT AccessibleBase::Text(std::u16string_view text, BSTR* out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    // An empty text gives S_FALSE with a null BSTR, the answer of an object without that property;
    // the defaults below reach it by passing an empty view.
    if (text.empty()) {
        return S_FALSE;
    }
    *out = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT AccessibleBase::Number(long value, VARIANT* out) {
    if (!out) {
        return E_POINTER;
    }
    ::VariantInit(out);
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

HRESULT AccessibleBase::Object(IDispatch* object, VARIANT* out) {
    if (!out) {
        // The object was handed over even though it cannot be passed on, so it is released here
        // rather than kept.
        if (object) {
            object->Release();
        }
        return E_POINTER;
    }
    ::VariantInit(out);
    // VariantInit has left VT_EMPTY, which with S_FALSE says there is no such object: no focus, no
    // selection, nothing at that point.
    if (!object) {
        return S_FALSE;
    }
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
    return S_OK;
}

IDispatch* AccessibleBase::ObjectOfWindow(HWND window, LONG objectId) {
    IDispatch* object = nullptr;
    // On success the returned pointer carries the reference that this call gave; on failure the
    // caller gets null.
    if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(objectId), __uuidof(IDispatch),
                                            reinterpret_cast<void**>(&object)))) {
        return nullptr;
    }
    return object;
}

std::vector<HWND> AccessibleBase::ChildWindows(HWND window) {
    std::vector<HWND> children;
    // GW_CHILD then GW_HWNDNEXT walks only direct children, top of the z-order first;
    // grandchildren are not listed.
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

HRESULT AccessibleBase::QueryInterface(REFIID riid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    // Never the standard object's interfaces (its IEnumVARIANT would list its own children):
    // one object, one identity.
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        // The pointer handed out gets its own reference, which the caller's Release balances.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG AccessibleBase::AddRef() {
    // m_references starts at 1 for the creator, so a new object is handed out without an AddRef.
    return ++m_references;
}

ULONG AccessibleBase::Release() {
    const ULONG left = --m_references;
    // The count is read into left before delete runs the protected virtual destructor, since no
    // member may be read after it.
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT AccessibleBase::GetTypeInfoCount(UINT* count) {
    if (!count) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT AccessibleBase::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}

HRESULT AccessibleBase::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT AccessibleBase::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

// Each call below: a window that went disconnects the object; the standard object answers when
// there is one; else what an object without that property says.

HRESULT AccessibleBase::get_accParent(IDispatch** parent) {
    // The out pointer is nulled before Gone, so a disconnected object never leaves an old value in
    // it.
    if (!parent) {
        return E_POINTER;
    }
    *parent = nullptr;
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->get_accParent(parent) : S_FALSE;
}

HRESULT AccessibleBase::get_accChildCount(long* count) {
    if (!count) {
        return E_POINTER;
    }
    *count = 0;
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    // Without a standard object the count stays 0 with S_OK: an object with no children.
    return m_standard ? m_standard->get_accChildCount(count) : S_OK;
}

HRESULT AccessibleBase::get_accChild(VARIANT child, IDispatch** object) {
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    // Without a standard object there are no children, so any child id is invalid.
    return m_standard ? m_standard->get_accChild(child, object) : E_INVALIDARG;
}

HRESULT AccessibleBase::get_accName(VARIANT child, BSTR* name) {
    // Null out pointers here are caught by the standard object or by Text, Number or Object, not
    // by this method.
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->get_accName(child, name) : Text({}, name);
}

HRESULT AccessibleBase::get_accValue(VARIANT child, BSTR* value) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->get_accValue(child, value) : DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleBase::get_accDescription(VARIANT child, BSTR* description) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->get_accDescription(child, description) : Text({}, description);
}

HRESULT AccessibleBase::get_accRole(VARIANT child, VARIANT* role) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    // ROLE_SYSTEM_CLIENT is the default role; the state default below, 0, sets no state flags.
    return m_standard ? m_standard->get_accRole(child, role) : Number(ROLE_SYSTEM_CLIENT, role);
}

HRESULT AccessibleBase::get_accState(VARIANT child, VARIANT* state) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->get_accState(child, state) : Number(0, state);
}

HRESULT AccessibleBase::get_accHelp(VARIANT child, BSTR* help) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->get_accHelp(child, help) : Text({}, help);
}

HRESULT AccessibleBase::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->get_accHelpTopic(file, child, topic) : DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleBase::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->get_accKeyboardShortcut(child, shortcut) : Text({}, shortcut);
}

HRESULT AccessibleBase::get_accFocus(VARIANT* focus) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->get_accFocus(focus) : Object(nullptr, focus);
}

HRESULT AccessibleBase::get_accSelection(VARIANT* selection) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->get_accSelection(selection) : Object(nullptr, selection);
}

HRESULT AccessibleBase::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->get_accDefaultAction(child, action) : Text({}, action);
}

HRESULT AccessibleBase::accSelect(long flags, VARIANT child) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->accSelect(flags, child) : DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleBase::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    // No helper fills four out values, so their null checks and zeroing are done here.
    if (m_standard) {
        return m_standard->accLocation(left, top, width, height, child);
    }
    if (!left || !top || !width || !height) {
        return E_POINTER;
    }
    *left = *top = *width = *height = 0;
    return S_FALSE;
}

HRESULT AccessibleBase::accNavigate(long direction, VARIANT start, VARIANT* end) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->accNavigate(direction, start, end) : Object(nullptr, end);
}

HRESULT AccessibleBase::accHitTest(long x, long y, VARIANT* child) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->accHitTest(x, y, child) : Object(nullptr, child);
}

HRESULT AccessibleBase::accDoDefaultAction(VARIANT child) {
    if (Gone()) {
        return RPC_E_DISCONNECTED;
    }
    return m_standard ? m_standard->accDoDefaultAction(child) : DISP_E_MEMBERNOTFOUND;
}

// Names and values come from the window, and readers cannot set them: both setters refuse.
HRESULT AccessibleBase::put_accName(VARIANT, BSTR) {
    return E_NOTIMPL;
}

HRESULT AccessibleBase::put_accValue(VARIANT, BSTR) {
    return E_NOTIMPL;
}
