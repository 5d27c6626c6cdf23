// What a screen reader gets of a window with a list on Windows, read as a reader reads it: the
// objects AccessibleObjectFromWindow gives and their children, and the WinEvents it hooks out of
// context. Wine's standard objects call every window a client, so roles are checked only where
// the backend gives them.

#include "MessagePump.h"

#include "platform/gui/Accessibility.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/win32/AccessibleBase.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

RECT Rect(int x, int y, int width, int height) {
    return RECT{x, y, x + width, y + height};
}

VARIANT Self() {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

// One object as a reader reads it.
struct Read {
    long role = 0;
    std::u16string name;
    std::u16string description;
    long state = 0;
    long children = -1;
};

std::u16string Take(BSTR text) {
    std::u16string result = text ? reinterpret_cast<const char16_t*>(text) : u"";
    ::SysFreeString(text);
    return result;
}

Read ReadObject(IAccessible* object) {
    Read read;
    if (!object) {
        return read;
    }
    VARIANT value;
    ::VariantInit(&value);
    if (SUCCEEDED(object->get_accRole(Self(), &value)) && value.vt == VT_I4) {
        read.role = value.lVal;
    }
    ::VariantClear(&value);
    if (SUCCEEDED(object->get_accState(Self(), &value)) && value.vt == VT_I4) {
        read.state = value.lVal;
    }
    ::VariantClear(&value);
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(Self(), &text))) {
        read.name = Take(text);
    }
    text = nullptr;
    if (SUCCEEDED(object->get_accDescription(Self(), &text))) {
        read.description = Take(text);
    }
    object->get_accChildCount(&read.children);
    return read;
}

// Holds a reader's reference and gives it back.
class Ref {
public:
    Ref() = default;
    explicit Ref(IAccessible* object) : m_object(object) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Reset(); }
    void Reset() {
        if (m_object) {
            m_object->Release();
            m_object = nullptr;
        }
    }
    IAccessible* operator->() const { return m_object; }
    IAccessible* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    IAccessible* m_object = nullptr;
};

IAccessible* FromDispatch(IDispatch* dispatch) {
    IAccessible* object = nullptr;
    if (dispatch) {
        dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object));
        dispatch->Release();
    }
    return object;
}

IAccessible* FromWindow(HWND window, LONG objectId) {
    IAccessible* object = nullptr;
    ::AccessibleObjectFromWindow(window, static_cast<DWORD>(objectId), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(&object));
    return object;
}

IAccessible* ChildOf(IAccessible* parent, long index) {
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = index;
    IDispatch* dispatch = nullptr;
    parent->get_accChild(child, &dispatch);
    return FromDispatch(dispatch);
}

IAccessible* FromVariant(VARIANT& value) {
    IAccessible* object = value.vt == VT_DISPATCH ? FromDispatch(value.pdispVal) : nullptr;
    if (value.vt == VT_DISPATCH) {
        value.vt = VT_EMPTY; // handed over to FromDispatch
    }
    ::VariantClear(&value);
    return object;
}

IAccessible* FocusOf(IAccessible* object) {
    VARIANT focus;
    ::VariantInit(&focus);
    object->get_accFocus(&focus);
    return FromVariant(focus);
}

IAccessible* ParentOf(IAccessible* object) {
    IDispatch* dispatch = nullptr;
    object->get_accParent(&dispatch);
    return FromDispatch(dispatch);
}

// The WinEvents of this process, as an out-of-context hook gets them.
struct WinEvent {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
    bool operator==(const WinEvent& o) const {
        return std::tie(event, window, object, child) == std::tie(o.event, o.window, o.object, o.child);
    }
};

std::vector<WinEvent>* g_events = nullptr;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (g_events) {
        g_events->push_back({event, window, object, child});
    }
}

class Win32AccessibleList : public ::testing::Test {
protected:
    static constexpr long kListed = 2;

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_TRUE(owner.CreateEx(0, kWindowClassPlain, u"Owner", WS_POPUP | WS_VISIBLE, Rect(40, 40, 300, 200),
                                   nullptr, 0));
        ASSERT_TRUE(close.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, Rect(270, 5, 17, 17), &owner, 5));
        std::vector<CWnd*> entries;
        for (int i = 0; i < 3; ++i) {
            CWnd& row = rows[i];
            ASSERT_TRUE(row.CreateEx(0, kWindowClassDialog, u"", WS_CHILD | WS_VISIBLE, Rect(0, 30 + 40 * i, 260, 40),
                                     &owner, 10 + i));
            SetAccessibleRole(row, AccessibleRole::ListItem);
            entries.push_back(&row);
        }
        ASSERT_TRUE(connect.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, Rect(200, 5, 30, 20), &rows[0], 20));
        ASSERT_TRUE(label.Create(u"No more", WS_CHILD | WS_VISIBLE, Rect(10, 160, 100, 17), &owner, 7));
        SetAccessibleName(close, u"Close");
        SetAccessibleName(connect, u"Connect to Kitchen");
        SetAccessibleName(rows[0], u"Kitchen, PLC-1, 10.0.0.2");
        SetAccessibleName(rows[1], u"Attic, PLC-2, 10.0.0.3");
        SetAccessibleName(rows[2], u"Stale, PLC-3, 10.0.0.4");
        SetAccessibleList(owner, u"Devices", entries);
        SetAccessibleListCount(owner, kListed);
        ::SetForegroundWindow(owner.m_hWnd);
    }

    void TearDown() override {
        owner.DestroyWindow();
        EXPECT_EQ(AccessibleBase::Alive(), 0) << "objects a reader released are left";
        ::CoUninitialize();
    }

    // The list as the reader finds it among the window's children: child 2, after the button.
    IAccessible* List() {
        Ref client(FromWindow(owner.m_hWnd, OBJID_CLIENT));
        return client ? ChildOf(client.get(), 2) : nullptr;
    }

    CWnd owner;
    CButton close;
    CWnd rows[3];
    CButton connect;
    CStatic label;
};

TEST_F(Win32AccessibleList, TheRowsAreOneListOfItemsEachWithItsPlace) {
    Ref client(FromWindow(owner.m_hWnd, OBJID_CLIENT));
    ASSERT_TRUE(client);
    // The button, the list in place of its three rows, the label.
    EXPECT_EQ(ReadObject(client.get()).children, 3);
    {
        // Child windows are their window objects, as the system gives them (Wine's name none of
        // them: the names are read from their client objects above).
        Ref button(ChildOf(client.get(), 1));
        Ref text(ChildOf(client.get(), 3));
        ASSERT_TRUE(button && text);
        HWND window = nullptr;
        EXPECT_EQ(::WindowFromAccessibleObject(button.get(), &window), S_OK);
        EXPECT_EQ(window, close.m_hWnd);
        EXPECT_EQ(::WindowFromAccessibleObject(text.get(), &window), S_OK);
        EXPECT_EQ(window, label.m_hWnd);
        Ref closeClient(FromWindow(close.m_hWnd, OBJID_CLIENT));
        EXPECT_EQ(ReadObject(closeClient.get()).name, u"Close");
    }

    Ref list(ChildOf(client.get(), 2));
    ASSERT_TRUE(list);
    const Read read = ReadObject(list.get());
    EXPECT_EQ(read.role, ROLE_SYSTEM_LIST);
    EXPECT_EQ(read.name, u"Devices");
    EXPECT_EQ(read.children, kListed); // the third row stands for nothing

    const std::u16string names[] = {u"Kitchen, PLC-1, 10.0.0.2", u"Attic, PLC-2, 10.0.0.3"};
    for (long i = 1; i <= kListed; ++i) {
        Ref item(ChildOf(list.get(), i));
        ASSERT_TRUE(item) << i;
        const Read entry = ReadObject(item.get());
        EXPECT_EQ(entry.role, ROLE_SYSTEM_LISTITEM) << i;
        EXPECT_EQ(entry.name, names[i - 1]) << i;
        EXPECT_EQ(entry.description, std::u16string(i == 1 ? u"1 of 2" : u"2 of 2"));
        EXPECT_TRUE(entry.state & STATE_SYSTEM_SELECTABLE);
        EXPECT_TRUE(entry.state & STATE_SYSTEM_FOCUSABLE);
        // Up again, as a reader goes from the focused row to the list it is in.
        Ref parent(ParentOf(item.get()));
        ASSERT_TRUE(parent);
        EXPECT_EQ(ReadObject(parent.get()).name, u"Devices");
    }
    Ref outside(ChildOf(list.get(), kListed + 1));
    EXPECT_FALSE(outside);

    // The row's own object, as a focus event on the row leads a reader to it.
    Ref row(FromWindow(rows[1].m_hWnd, OBJID_CLIENT));
    ASSERT_TRUE(row);
    EXPECT_EQ(ReadObject(row.get()).role, ROLE_SYSTEM_LISTITEM);
    EXPECT_EQ(ReadObject(row.get()).description, u"2 of 2");

    // A scan that lists more: the same objects read the new count and places.
    SetAccessibleListCount(owner, 3);
    EXPECT_EQ(ReadObject(list.get()).children, 3);
    EXPECT_EQ(ReadObject(row.get()).description, u"2 of 3");
    Ref third(ChildOf(list.get(), 3));
    ASSERT_TRUE(third);
    EXPECT_EQ(ReadObject(third.get()).name, u"Stale, PLC-3, 10.0.0.4");
    // Hidden (in the notification area), the list and its entries are there but not shown.
    EXPECT_EQ(ReadObject(list.get()).state & STATE_SYSTEM_INVISIBLE, 0);
    owner.ShowWindow(SW_HIDE);
    EXPECT_TRUE(ReadObject(list.get()).state & STATE_SYSTEM_INVISIBLE);
    EXPECT_TRUE(ReadObject(row.get()).state & STATE_SYSTEM_INVISIBLE);
    owner.ShowWindow(SW_SHOWNORMAL);
    // An empty list holds nothing, and no row says it has a place.
    SetAccessibleListCount(owner, 0);
    EXPECT_EQ(ReadObject(list.get()).children, 0);
    EXPECT_EQ(ReadObject(row.get()).description, u"");
}

TEST_F(Win32AccessibleList, TheFocusedRowIsTheListsFocusAndItsChosenEntry) {
    Ref client(FromWindow(owner.m_hWnd, OBJID_CLIENT));
    Ref list(List());
    ASSERT_TRUE(client && list);

    FocusListEntry(rows[1]);
    ASSERT_EQ(::GetFocus(), rows[1].m_hWnd);
    {
        Ref focus(FocusOf(client.get()));
        ASSERT_TRUE(focus);
        EXPECT_EQ(ReadObject(focus.get()).role, ROLE_SYSTEM_LIST);
        Ref entry(FocusOf(list.get()));
        ASSERT_TRUE(entry);
        const Read read = ReadObject(entry.get());
        EXPECT_EQ(read.name, u"Attic, PLC-2, 10.0.0.3");
        EXPECT_EQ(read.state & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED),
                  STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED);
        VARIANT selection;
        ::VariantInit(&selection);
        list->get_accSelection(&selection);
        Ref chosen(FromVariant(selection));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(ReadObject(chosen.get()).name, u"Attic, PLC-2, 10.0.0.3");
    }
    Ref first(ChildOf(list.get(), 1));
    EXPECT_EQ(ReadObject(first.get()).state & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED), 0);

    // On a row's button the row stays the chosen entry; the button has the focus.
    connect.SetFocus();
    EXPECT_EQ(ReadObject(first.get()).state & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED), STATE_SYSTEM_SELECTED);
    {
        Ref entry(FocusOf(list.get()));
        ASSERT_TRUE(entry);
        EXPECT_EQ(ReadObject(entry.get()).name, u"Kitchen, PLC-1, 10.0.0.2");
    }

    // Out of the list: it has no focus and no chosen entry.
    close.SetFocus();
    Ref none(FocusOf(list.get()));
    EXPECT_FALSE(none);
    EXPECT_EQ(ReadObject(first.get()).state & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED), 0);

    // A reader moves the focus as NVDA does, by selecting with the focus flag.
    VARIANT self = Self();
    EXPECT_EQ(first->accSelect(SELFLAG_TAKEFOCUS, self), S_OK);
    EXPECT_EQ(::GetFocus(), rows[0].m_hWnd);
}

TEST_F(Win32AccessibleList, ReadersHearOfTheFocusNamesTheListAndAnnouncements) {
    std::vector<WinEvent> events;
    g_events = &events;
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &OnWinEvent, ::GetCurrentProcessId(), 0,
                                           WINEVENT_OUTOFCONTEXT);
    ASSERT_TRUE(hook);
    auto heard = [&](const WinEvent& wanted) {
        return PumpUntil([&] { return std::find(events.begin(), events.end(), wanted) != events.end(); }, 1000);
    };

    FocusListEntry(rows[1]);
    EXPECT_TRUE(heard({EVENT_OBJECT_FOCUS, rows[1].m_hWnd, OBJID_CLIENT, CHILDID_SELF}));
    SetAccessibleName(rows[1], u"Attic, PLC-2, 10.0.0.9");
    EXPECT_TRUE(heard({EVENT_OBJECT_NAMECHANGE, rows[1].m_hWnd, OBJID_CLIENT, CHILDID_SELF}));
    SetAccessibleListCount(owner, 3);
    EXPECT_TRUE(heard({EVENT_OBJECT_REORDER, owner.m_hWnd, 1, CHILDID_SELF}));

    Announce(owner, u"3 devices found");
    const WinEvent live{EVENT_OBJECT_LIVEREGIONCHANGED, owner.m_hWnd, 2, CHILDID_SELF};
    EXPECT_TRUE(heard(live));
    // From the event to the object and its text, as the reader does.
    IAccessible* raw = nullptr;
    VARIANT child;
    ::VariantInit(&child);
    ASSERT_EQ(::AccessibleObjectFromEvent(owner.m_hWnd, 2, CHILDID_SELF, &raw, &child), S_OK);
    Ref notice(raw);
    EXPECT_EQ(ReadObject(notice.get()).name, u"3 devices found");
    EXPECT_EQ(ReadObject(notice.get()).role, ROLE_SYSTEM_STATICTEXT);
    // The same text again is said again: one more change.
    events.clear();
    Announce(owner, u"3 devices found");
    EXPECT_TRUE(heard(live));
    // The focus stayed where it was, and the announcement is the last of the window's children.
    EXPECT_EQ(::GetFocus(), rows[1].m_hWnd);
    Ref client(FromWindow(owner.m_hWnd, OBJID_CLIENT));
    ASSERT_EQ(ReadObject(client.get()).children, 4);
    Ref last(ChildOf(client.get(), 4));
    EXPECT_EQ(ReadObject(last.get()).name, u"3 devices found");

    ::UnhookWinEvent(hook);
    g_events = nullptr;
}

TEST_F(Win32AccessibleList, ObjectsHeldPastTheirWindowStandForNothing) {
    Ref list(List());
    ASSERT_TRUE(list);
    Ref item(ChildOf(list.get(), 1));
    Announce(owner, u"Scanning");
    Ref notice(FromWindow(owner.m_hWnd, 2));
    ASSERT_TRUE(item && notice);

    owner.DestroyWindow();
    for (IAccessible* object : {list.get(), item.get(), notice.get()}) {
        BSTR name = nullptr;
        EXPECT_EQ(object->get_accName(Self(), &name), RPC_E_DISCONNECTED);
        EXPECT_EQ(name, nullptr);
        long count = -1;
        EXPECT_EQ(object->get_accChildCount(&count), RPC_E_DISCONNECTED);
        IDispatch* parent = nullptr;
        EXPECT_EQ(object->get_accParent(&parent), RPC_E_DISCONNECTED);
    }
    // A window without a list of its own has the system's objects only.
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, kWindowClassPlain, u"Plain", WS_POPUP | WS_VISIBLE, Rect(0, 0, 50, 50), nullptr, 0));
    const int before = AccessibleBase::Alive();
    Ref system(FromWindow(plain.m_hWnd, OBJID_CLIENT));
    EXPECT_TRUE(system);
    EXPECT_EQ(AccessibleBase::Alive(), before);
    system.Reset();
    plain.DestroyWindow();
    list.Reset();
    item.Reset();
    notice.Reset();
}

} // namespace
