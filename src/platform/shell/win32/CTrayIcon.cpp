#include "platform/shell/CTrayIcon.h"

// Shell_NotifyIconW is the desktop's own; only the question whether it shows icons is ours.
BOOL IsNotificationAreaAvailable() {
    // The taskbar window that holds the notification area (under Wine, its stand-in, which docks
    // the icons into an XEmbed tray).
    return ::FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr ? TRUE : FALSE;
}
