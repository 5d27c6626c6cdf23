// The desktop's popup tracking: owner-drawn items are measured and drawn through the owner window
// and then by the CMenu attached to their menu; keys walk the items and choose one, whose command
// is returned or posted to the owner.
#include "platform/gdi/CDC.h"
#include "platform/menu/CMenu.h"
#include "platform/menu/win32/ItemRecords.h"
#include "platform/menu/win32/PopupTracking.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// As the program's manifest declares it, so that the system's pixels are the device's.
const bool g_perMonitorAware =
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE) ||
    ::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext()) != DPI_AWARENESS_UNAWARE;

// What the owner window heard of the popup.
struct OwnerLog {
    int measureRequests = 0;
    int drawRequests = 0;
    // The item data each request handed the owner.
    std::vector<ULONG_PTR> data;
    std::vector<WPARAM> commands;
};
OwnerLog g_owner;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MEASUREITEM:
        ++g_owner.measureRequests;
        g_owner.data.push_back(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemData);
        return TRUE;
    case WM_DRAWITEM:
        ++g_owner.drawRequests;
        g_owner.data.push_back(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->itemData);
        return TRUE;
    case WM_COMMAND:
        g_owner.commands.push_back(wParam);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND MakeOwner() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PopupTrackingTestOwner";
    ::RegisterClassW(&windowClass);
    const HWND owner = ::CreateWindowExW(0, L"PopupTrackingTestOwner", L"owner", WS_OVERLAPPEDWINDOW, 10, 10, 200,
                                         100, nullptr, nullptr, windowClass.hInstance, nullptr);
    // Hidden, as the main window is while it sits in the tray (and a shown one takes Wine seconds
    // to destroy without a window manager).
    ::SetForegroundWindow(owner);
    return owner;
}

// A menu that measures its owner-drawn items as 80 x 20 and keeps what it was asked.
class RecordingMenu : public CMenu {
public:
    void MeasureItem(MEASUREITEMSTRUCT* measure) override {
        measuredData.push_back(measure->itemData);
        measure->itemWidth = 80;
        measure->itemHeight = 20;
    }
    void DrawItem(DRAWITEMSTRUCT* draw) override {
        drawnData.push_back(draw->itemData);
        drawHeights.push_back(draw->rcItem.bottom - draw->rcItem.top);
        if (draw->hDC == nullptr) {
            drawnWithoutContext = true;
        } else if (const auto word = words.find(draw->itemData); word != words.end()) {
            RECT rect = draw->rcItem;
            CDC::FromHandle(draw->hDC)->DrawText(word->second, &rect, DT_SINGLELINE);
        }
        if (onDraw) {
            onDraw(*draw);
        }
        if (nested) {
            nestedResult = nested->TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr);
            nested = nullptr;
        }
    }
    // The words drawn for an item, by its data (none: nothing drawn).
    std::map<UINT_PTR, std::u16string> words;
    std::function<void(const DRAWITEMSTRUCT&)> onDraw;
    std::vector<UINT_PTR> measuredData;
    std::vector<UINT_PTR> drawnData;
    std::vector<LONG> drawHeights;
    bool drawnWithoutContext = false;
    CMenu* nested = nullptr;
    BOOL nestedResult = -1;
};

BOOL CALLBACK FindOurPopup(HWND window, LPARAM found) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) && lstrcmpW(className, L"#32768") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Presses keys into this process's popup once it shows, from another thread, as a user would
// while the tracking's own loop runs.
class KeysIntoPopup {
public:
    explicit KeysIntoPopup(std::vector<UINT> keys)
        : m_thread([this, keys = std::move(keys)] {
              HWND popup = nullptr;
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (!popup && std::chrono::steady_clock::now() < until) {
                  ::EnumWindows(FindOurPopup, reinterpret_cast<LPARAM>(&popup));
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
              m_found = popup != nullptr;
              if (popup) {
                  ::GetWindowRect(popup, &m_rect);
              }
              for (UINT key : keys) {
                  Press(popup, key);
              }
              // A popup still open after its keys would hold the test for good: Escape until it
              // closes (the expectations then say what went wrong).
              for (int tries = 0; tries < 100 && popup && ::IsWindowVisible(popup); ++tries) {
                  if (tries >= 20) {
                      Press(popup, VK_ESCAPE);
                  }
              }
          }) {}
    ~KeysIntoPopup() { Join(); }
    bool Join() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_found;
    }
    // Where the popup stood, in the system's pixels.
    RECT Rect() const { return m_rect; }

private:
    static void Press(HWND popup, UINT key) {
        ::PostMessageW(popup, WM_KEYDOWN, key, 0);
        ::PostMessageW(popup, WM_KEYUP, key, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::atomic<bool> m_found{false};
    RECT m_rect{};
    std::thread m_thread;
};

void Pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::DispatchMessageW(&message);
    }
}

class PopupTracking : public ::testing::Test {
protected:
    void SetUp() override {
        g_owner = OwnerLog{};
        m_owner = MakeOwner();
        ASSERT_NE(m_owner, nullptr);
        ASSERT_TRUE(menu.CreatePopupMenu());
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, 1, UINT_PTR{0x101}));
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, 2, UINT_PTR{0x102}));
    }
    void TearDown() override { ::DestroyWindow(m_owner); }

    // What CMenu::TrackPopupMenu does with its owner's window handle (the window library's CWnd
    // is not needed for it).
    BOOL Track(UINT flags) { return TrackOwnerDrawnPopup(menu.GetSafeHmenu(), flags, POINT{50, 50}, m_owner); }

    RecordingMenu menu;
    HWND m_owner = nullptr;
};

TEST_F(PopupTracking, OwnerDrawRequestsReachTheOwnerThenTheMenuAndTheChosenCommandIsReturned) {
    KeysIntoPopup keys({VK_DOWN, VK_DOWN, VK_RETURN});
    const BOOL chosen = Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD);
    ASSERT_TRUE(keys.Join()) << "the popup never showed";
    EXPECT_EQ(chosen, 2);
    // Each item measured once by the owner and by the menu, with its own data; every draw too.
    EXPECT_EQ(g_owner.measureRequests, 2);
    EXPECT_EQ(menu.measuredData, (std::vector<UINT_PTR>{0x101, 0x102}));
    EXPECT_EQ(g_owner.drawRequests, static_cast<int>(menu.drawnData.size()));
    ASSERT_FALSE(menu.drawnData.empty());
    EXPECT_FALSE(menu.drawnWithoutContext);
    for (LONG height : menu.drawHeights) {
        EXPECT_EQ(height, 20);
    }
    Pump();
    EXPECT_TRUE(g_owner.commands.empty()); // returned, not posted
}

TEST_F(PopupTracking, WithoutReturnCommandTheChoiceIsPostedToTheOwner) {
    KeysIntoPopup keys({VK_DOWN, VK_RETURN});
    EXPECT_TRUE(Track(TPM_LEFTALIGN));
    ASSERT_TRUE(keys.Join());
    Pump();
    EXPECT_EQ(g_owner.commands, (std::vector<WPARAM>{1}));
}

TEST_F(PopupTracking, EscapeChoosesNothing) {
    KeysIntoPopup keys({VK_ESCAPE});
    EXPECT_EQ(Track(TPM_RETURNCMD), 0);
    ASSERT_TRUE(keys.Join());
    Pump();
    EXPECT_TRUE(g_owner.commands.empty());
}

TEST_F(PopupTracking, WithoutAnOwnerTheMenuStillMeasuresAndDraws) {
    KeysIntoPopup keys({VK_DOWN, VK_RETURN});
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 50, 50, nullptr), 1);
    ASSERT_TRUE(keys.Join());
    EXPECT_EQ(menu.measuredData.size(), 2u);
    EXPECT_FALSE(menu.drawnData.empty());
    EXPECT_EQ(g_owner.measureRequests, 0);
}

TEST_F(PopupTracking, ItemsOfAnOpenedPopupAreMeasuredAndDrawnByThatPopupsMenu) {
    RecordingMenu inner;
    ASSERT_TRUE(inner.CreatePopupMenu());
    ASSERT_TRUE(inner.AppendMenu(MF_STRING, 7, UINT_PTR{0x201}));
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(inner.GetSafeHmenu()), UINT_PTR{0x103}));
    KeysIntoPopup keys({VK_UP, VK_RIGHT, VK_RETURN}); // the last item, its popup, its first item
    EXPECT_EQ(Track(TPM_RETURNCMD), 7);
    ASSERT_TRUE(keys.Join());
    EXPECT_EQ(menu.measuredData, (std::vector<UINT_PTR>{0x101, 0x102, 0x103}));
    EXPECT_EQ(inner.measuredData, (std::vector<UINT_PTR>{0x201}));
    ASSERT_FALSE(inner.drawnData.empty());
    EXPECT_EQ(inner.drawnData.front(), UINT_PTR{0x201});
}

TEST_F(PopupTracking, OneAtATimeAndNeverADeadOrEmptyMenu) {
    CMenu other;
    ASSERT_TRUE(other.CreatePopupMenu());
    EXPECT_FALSE(TrackOwnerDrawnPopup(other.GetSafeHmenu(), TPM_RETURNCMD, POINT{}, m_owner)); // empty
    ASSERT_TRUE(other.AppendMenu(MF_STRING, 9, u"nine"));
    menu.nested = &other; // tried while the first popup draws
    KeysIntoPopup keys({VK_ESCAPE});
    Track(TPM_RETURNCMD);
    ASSERT_TRUE(keys.Join());
    EXPECT_EQ(menu.nestedResult, FALSE);
    const HMENU dead = other.GetSafeHmenu();
    other.DestroyMenu();
    CMenu holder;
    EXPECT_FALSE(holder.Attach(dead));
    EXPECT_FALSE(holder.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr));
}

// The point a popup is asked for is on the layer's logical screen (where the pointer reads); the
// popup's corner is that point in the system's pixels: at 200 % twice it.
TEST_F(PopupTracking, ThePopupOpensAtTheLogicalPointsPixels) {
    ASSERT_TRUE(g_perMonitorAware);
    KeysIntoPopup keys({VK_ESCAPE});
    EXPECT_EQ(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, 50, 60, nullptr), 0);
    ASSERT_TRUE(keys.Join());
    const int dpi = static_cast<int>(::GetDpiForSystem());
    if (const char* expected = std::getenv("QUELLMARK_EXPECT_DPI")) {
        EXPECT_EQ(dpi, std::atoi(expected));
    }
    EXPECT_NEAR(keys.Rect().left, ::MulDiv(50, dpi, 96), 2);
    EXPECT_NEAR(keys.Rect().top, ::MulDiv(60, dpi, 96), 2);
}


// What a screen reader is told of an owner-drawn item comes from the MSAAMENUINFO at the start of
// the item data the system holds: the words the item's owner draws, without mnemonic marks.
std::wstring SystemsName(HMENU menu, UINT position, DWORD* signature) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    if (!::GetMenuItemInfoW(menu, position, TRUE, &info) || info.dwItemData == 0) {
        return L"(no data)";
    }
    const auto* accessible = reinterpret_cast<const MSAAMENUINFO*>(info.dwItemData);
    *signature = accessible->dwMSAASignature;
    return accessible->pszWText ? std::wstring(accessible->pszWText, accessible->cchWText) : L"(no name)";
}

TEST_F(PopupTracking, OwnerDrawnItemsAreNamedForScreenReadersAndTheProgramKeepsItsData) {
    ASSERT_TRUE(menu.AppendMenu(MF_SEPARATOR, 0, UINT_PTR{0x103}));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 4, UINT_PTR{0x104}));
    menu.words = {{0x101, u"&Open"}, {0x102, u"E&xit\tCtrl+Q"}, {0x104, u"Fish && Chips&"}};
    // A reader may ask as soon as the popup opens: every item is named before the popup's first
    // paint (a draw into the popup's window, not one off screen).
    std::vector<std::wstring> atFirstPaint;
    menu.onDraw = [this, &atFirstPaint](const DRAWITEMSTRUCT& draw) {
        if (!atFirstPaint.empty() || ::WindowFromDC(draw.hDC) == nullptr) {
            return;
        }
        for (UINT at = 0; at < 4; ++at) {
            DWORD signature = 0;
            atFirstPaint.push_back(SystemsName(menu.GetSafeHmenu(), at, &signature));
        }
    };
    KeysIntoPopup keys({VK_ESCAPE});
    EXPECT_EQ(Track(TPM_RETURNCMD), 0);
    ASSERT_TRUE(keys.Join());

    const struct {
        UINT position;
        const wchar_t* name;
    } cases[] = {{0, L"Open"}, {1, L"Exit\tCtrl+Q"}, {3, L"Fish & Chips&"}};
    for (const auto& item : cases) {
        DWORD signature = 0;
        EXPECT_EQ(SystemsName(menu.GetSafeHmenu(), item.position, &signature), item.name) << item.position;
        EXPECT_EQ(signature, static_cast<DWORD>(MSAA_MENU_SIG)) << item.position;
    }
    EXPECT_EQ(atFirstPaint, (std::vector<std::wstring>{L"Open", L"Exit\tCtrl+Q", L"(no name)", L"Fish & Chips&"}));
    // The separator draws no words: it is marked, and nameless.
    DWORD signature = 0;
    EXPECT_EQ(SystemsName(menu.GetSafeHmenu(), 2, &signature), L"(no name)");
    EXPECT_EQ(signature, static_cast<DWORD>(MSAA_MENU_SIG));

    // Every request, to the owner and to the menu, carried the program's own data.
    const std::vector<UINT_PTR> ours{0x101, 0x102, 0x103, 0x104};
    const auto isOurs = [&ours](ULONG_PTR data) { return std::find(ours.begin(), ours.end(), data) != ours.end(); };
    EXPECT_EQ(menu.measuredData, ours);
    ASSERT_FALSE(menu.drawnData.empty());
    EXPECT_TRUE(std::all_of(menu.drawnData.begin(), menu.drawnData.end(), isOurs));
    ASSERT_FALSE(g_owner.data.empty());
    EXPECT_TRUE(std::all_of(g_owner.data.begin(), g_owner.data.end(), isOurs));
}

TEST_F(PopupTracking, AnItemsRecordLivesAsLongAsTheItem) {
    const std::size_t before = menu_items::LiveCount();
    // Made over: the old record goes, the new one holds the new data; a text item holds none.
    ASSERT_TRUE(menu.ModifyMenu(0, MF_BYPOSITION, 1, UINT_PTR{0x111}));
    EXPECT_EQ(menu_items::LiveCount(), before);
    ASSERT_TRUE(menu.ModifyMenu(1, MF_BYPOSITION, 2, u"two"));
    EXPECT_EQ(menu_items::LiveCount(), before - 1);
    MENUITEMINFOW text{};
    text.cbSize = sizeof text;
    text.fMask = MIIM_DATA;
    ASSERT_TRUE(::GetMenuItemInfoW(menu.GetSafeHmenu(), 1, TRUE, &text));
    EXPECT_EQ(text.dwItemData, 0u); // no pointer to the record gone
    // A failed change keeps the item's record and makes none.
    EXPECT_FALSE(menu.ModifyMenu(9, MF_BYPOSITION, 9, UINT_PTR{0x999}));
    EXPECT_FALSE(menu.AppendMenu(MF_POPUP, 0, UINT_PTR{0x998})); // no such popup
    EXPECT_EQ(menu_items::LiveCount(), before - 1);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    ASSERT_TRUE(::GetMenuItemInfoW(menu.GetSafeHmenu(), 0, TRUE, &info));
    EXPECT_EQ(menu_items::ProgramData(info.dwItemData), UINT_PTR{0x111});

    // A menu's items and its popups' go with it.
    CMenu inner;
    ASSERT_TRUE(inner.CreatePopupMenu());
    ASSERT_TRUE(inner.AppendMenu(MF_STRING, 7, UINT_PTR{0x201}));
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(inner.GetSafeHmenu()), UINT_PTR{0x103}));
    EXPECT_EQ(menu_items::LiveCount(), before + 1);
    ASSERT_TRUE(menu.DestroyMenu());
    EXPECT_EQ(menu_items::LiveCount(), before - 1 - 1);
}

// What the system's accessibility makes of the open popup. On Windows the menu proxy reads the
// MSAAMENUINFO and names the items by it. Wine (8.0 here) gives no object for a menu popup at all
// (E_NOINTERFACE for its client and window, E_NOTIMPL for OBJID_MENU): what it answered is printed,
// and the names are checked wherever a system gives them.
TEST_F(PopupTracking, WhatTheSystemsAccessibilityNamesInThePopup) {
    menu.words = {{0x101, u"&Open"}, {0x102, u"E&xit"}};
    std::vector<std::wstring> names;
    std::vector<std::wstring> clientItems; // the names of the client's children 1 and 2
    bool popupFound = false;
    std::thread reader([&names, &clientItems, &popupFound] {
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        HWND popup = nullptr;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!popup && std::chrono::steady_clock::now() < until) {
            ::EnumWindows(FindOurPopup, reinterpret_cast<LPARAM>(&popup));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        popupFound = popup != nullptr;
        const struct {
            LONG id;
            const wchar_t* label;
        } objects[] = {{OBJID_CLIENT, L"client"}, {OBJID_MENU, L"menu"}, {OBJID_WINDOW, L"window"}};
        for (const auto& object : objects) {
            IAccessible* accessible = nullptr;
            // As a screen reader asks (the window's answer to WM_GETOBJECT, else the system's
            // standard object), then the system's standard object itself.
            HRESULT found = popup ? ::AccessibleObjectFromWindow(popup, static_cast<DWORD>(object.id), IID_IAccessible,
                                                                 reinterpret_cast<void**>(&accessible))
                                  : E_FAIL;
            if (FAILED(found) || !accessible) {
                const HRESULT asked = found;
                found = popup ? ::CreateStdAccessibleObject(popup, object.id, IID_IAccessible,
                                                            reinterpret_cast<void**>(&accessible))
                              : E_FAIL;
                names.push_back(std::wstring(object.label) + L": from window hr=" +
                                std::to_wstring(static_cast<unsigned long>(asked)) + L", standard hr=" +
                                std::to_wstring(static_cast<unsigned long>(found)));
                if (FAILED(found) || !accessible) {
                    continue;
                }
            }
            long children = 0;
            accessible->get_accChildCount(&children);
            std::wstring line = std::wstring(object.label) + L": " + std::to_wstring(children) + L" children;";
            for (long child = 0; child <= 2; ++child) {
                VARIANT which;
                which.vt = VT_I4;
                which.lVal = child;
                BSTR name = nullptr;
                const HRESULT result = accessible->get_accName(which, &name);
                line += L" " + std::to_wstring(child) + L"=" + (name ? name : L"(none)") + L" hr=" +
                        std::to_wstring(static_cast<unsigned long>(result)) + L";";
                if (object.id == OBJID_CLIENT && child > 0) {
                    clientItems.push_back(name ? name : L"");
                }
                ::SysFreeString(name);
            }
            names.push_back(line);
            accessible->Release();
        }
        if (popup) {
            ::PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            ::PostMessageW(popup, WM_KEYUP, VK_ESCAPE, 0);
        }
        ::CoUninitialize();
    });
    Track(TPM_RETURNCMD);
    reader.join();
    for (const std::wstring& line : names) {
        std::printf("popup accessibility: %ls\n", line.c_str());
    }
    ASSERT_TRUE(popupFound);
    if (!clientItems.empty()) {
        EXPECT_EQ(clientItems, (std::vector<std::wstring>{L"Open", L"Exit"}));
    }
}

} // namespace
