#pragma once

// The notification-area icon. Shell_NotifyIconW adds, changes and deletes icons described by the
// desktop's record; each live icon is a CTrayIcon, which shows a Qt status icon (StatusNotifierItem
// or an XEmbed tray, whichever the desktop offers) and turns its clicks into the record's callback
// message, posted to the record's window:
//     wParam = the icon id, lParam = the mouse message in the low word:
//     left click WM_LBUTTONUP; left double click WM_LBUTTONDBLCLK then WM_LBUTTONUP (the second
//     release); right click WM_RBUTTONUP; middle click WM_MBUTTONUP.
// The desktop reports a click when the button goes down on some trays and when it comes up on
// others; either way the program hears one release per click.
//
// Where the session bus has a status-notifier watcher (the panels of XFCE, Plasma, GNOME's
// AppIndicator extension, any tray on Wayland) the icon is a status-notifier item of the program's
// own (StatusNotifierItem), registered whenever a watcher is there or turns up later, and it hands
// the host a menu to show itself, at the icon: when the host is about to show it, the right-button
// release is sent to the window at once, the program builds and tracks its popup as anywhere else,
// and the tracking is turned into the host's items (CaptureTrackedMenu); choosing one posts its
// WM_COMMAND to the popup's owner, as a chosen popup item does. The items are also filled in once
// ahead, after the icon is made, for hosts that read them before saying so. A host that shows no
// menus asks for the context menu instead, which arrives as the right-button release as everywhere
// else. On X11, while no status-notifier host shows the item, Qt's status icon stands in (an
// XEmbed tray, which docks it whenever one is there).

#include "platform/base/WinTypes.h"

#include <memory>
#include <string>
#include <string_view>

constexpr int NOTIFYICON_TIP_CAPACITY = 128; // UTF-16 units, the terminating zero included

#if defined(_WIN32)
// The record as this version of the shell reads it (cbSize).
constexpr DWORD NOTIFYICONDATAW_SIZE = sizeof(NOTIFYICONDATAW);
#else
constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x0001;
constexpr UINT NIF_ICON = 0x0002;
constexpr UINT NIF_TIP = 0x0004;

// The record's size on the desktop the program was first written for, with the balloon icon
// handle at its end; callers put it in cbSize and it is not checked here.
constexpr DWORD NOTIFYICONDATAW_SIZE = 956;

struct NOTIFYICONDATAW {
    DWORD cbSize = 0;
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    char16_t szTip[NOTIFYICON_TIP_CAPACITY] = {};
};

// NIM_ADD: a new icon for (hWnd, uID), FALSE when one exists already or the desktop has no
// notification area (the icon is kept then and appears if a tray turns up later; the first time,
// stderr says so once). NIM_MODIFY:
// the fields the flags name. NIM_DELETE: removes it; FALSE when there was none.
BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW* data);
#endif

// Whether the desktop shows status icons now. Where it does not, a window hidden "to the tray"
// could not be brought back, so callers minimise instead.
BOOL IsNotificationAreaAvailable();

#if !defined(_WIN32)
class QIcon;
class QMenu;
class QSystemTrayIcon;
class StatusNotifierItem;
struct TrackedMenu;

class CTrayIcon {
public:
    explicit CTrayIcon(const NOTIFYICONDATAW& data);
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    void Modify(const NOTIFYICONDATAW& data);
    HWND Window() const { return m_hWnd; }
    UINT Id() const { return m_id; }

    // Tests: the tip shown and a click as the desktop would report it (the Qt activation reason).
    std::u16string_view ToolTipForTesting() const;
    void ActivateForTesting(int reason);
    // Whether a status-notifier host shows the icon now.
    bool ShownByStatusNotifierHost() const;

    // Tests: icons made from now on hand the host a menu (as with a status-notifier host) or not
    // (as with an XEmbed tray); the menu handed to the host, null when none.
    static void SetHostMenuForTesting(bool hostShowsMenu);
    QMenu* HostMenuForTesting() const { return m_hostMenu.get(); }

private:
    void OnActivated(int reason);
    void Notify(UINT mouseMessage) const;
    void NotifyAt(UINT mouseMessage, POINT at) const;
    void FillHostMenu();
    void ShowInHostMenu(const TrackedMenu& menu);
    // Qt's status icon while no status-notifier host shows the item, on X11 (XEmbed).
    void UpdateDesktopIcon();

    HWND m_hWnd = nullptr;
    UINT m_id = 0;
    UINT m_callbackMessage = 0;
    std::u16string m_tip;
    std::unique_ptr<QIcon> m_picture;
    // Made before the item and gone after it: the item exports it while it lives.
    std::unique_ptr<QMenu> m_hostMenu;
    HWND m_hostMenuOwner = nullptr;
    std::unique_ptr<StatusNotifierItem> m_item;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

// Tests: the live icon of (hWnd, id), or null.
CTrayIcon* FindTrayIconForTesting(HWND hWnd, UINT id);
#endif
