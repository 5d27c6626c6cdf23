#pragma once

// An accessible object (MSAA) of the backend's own, for one window. It answers what it knows
// itself and hands the rest to the system's standard object for the window's client area, when it
// has one. It keeps only the window's handle: everything it says is read from the window when a
// reader asks, and once the window is gone every call fails as a disconnected object's does, so
// a reader that holds it longer than the window lives never reaches freed memory.

#include <oleacc.h>

#include <atomic>
#include <string_view>
#include <vector>

class AccessibleBase : public IAccessible {
public:
    // `standardFor`: the window whose standard client object answers what this one does not
    // (null: none; the defaults below answer).
    AccessibleBase(HWND window, HWND standardFor);
    AccessibleBase(const AccessibleBase&) = delete;
    // How many of these objects exist (a reader that released all it got leaves none).
    static int Alive();
    AccessibleBase& operator=(const AccessibleBase&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: readers use the IAccessible methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

protected:
    virtual ~AccessibleBase();

    HWND Window() const { return m_window; }
    // The window is gone (or no longer the backend's): the object stands for nothing.
    bool Gone() const;
    IAccessible* Standard() const { return m_standard; }

    static bool IsSelf(const VARIANT& child);
    static HRESULT Text(std::u16string_view text, BSTR* out);
    static HRESULT Number(long value, VARIANT* out);
    // `object` is handed over (no AddRef); null gives S_FALSE with VT_EMPTY.
    static HRESULT Object(IDispatch* object, VARIANT* out);
    // The object that window's WM_GETOBJECT gives for `objectId`.
    static IDispatch* ObjectOfWindow(HWND window, LONG objectId);
    // The window's child windows in the system's order (the order of its standard object).
    static std::vector<HWND> ChildWindows(HWND window);

private:
    static std::atomic<int> s_alive;
    std::atomic<ULONG> m_references{1};
    HWND m_window;
    IAccessible* m_standard = nullptr;
};
