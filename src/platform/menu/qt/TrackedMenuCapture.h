#pragma once

// A menu that the desktop shows itself instead of a popup of ours. On Wayland only the status-
// notifier host knows where the pointer is, so the tray's menu is best shown by the host; the
// program still builds and tracks its popup as everywhere else, and the tracking is turned into a
// description of the items for the host.

#include "platform/base/WinTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TrackedMenuItem {
    // As the owner draws it; '&' marks the mnemonic, "&&" is a plain '&'.
    std::u16string text;
    // The command a choice posts to the owner; 0 for a separator and a popup item.
    UINT command = 0;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    // Drawn in a bold face (the menu's default item).
    bool bold = false;
};

struct TrackedMenu {
    // The window a chosen command goes to, as WM_COMMAND (null when the popup had no owner).
    HWND owner = nullptr;
    std::vector<TrackedMenuItem> items;
};

// Runs action. The first popup it tracks meanwhile (CMenu::TrackPopupMenu) is not shown but
// described: the items the popup would show, each owner-drawn item with the words its owner draws
// for it, and the tracking returns at once, as for a popup dismissed without a choice. Nothing
// when action tracked no popup, and action does not run while a popup is open (the program's menu
// is in use then and must not be rebuilt under it). The choice is made later, in the desktop's
// menu, so it can only arrive as a posted WM_COMMAND, even for a popup tracked with TPM_RETURNCMD.
// While action runs, foreground requests are held (ForegroundRequestsHeld).
std::optional<TrackedMenu> CaptureTrackedMenu(const std::function<void()>& action);

// A chosen item's command, posted to its owner as WM_COMMAND: it reaches the owner through its
// queue after the menu has gone, as on the desktop. Nothing for command 0 or a window gone.
void PostMenuCommand(HWND owner, UINT command);
