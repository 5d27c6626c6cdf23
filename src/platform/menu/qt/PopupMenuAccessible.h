#pragma once

// What assistive technology reads of a tracked popup: a popup menu whose children are the items it
// shows, each a menu item named with the words its owner draws for it (mnemonic marks taken out),
// disabled when it cannot be chosen, the default item marked as such, the highlighted item
// focused, and a press action that chooses it. Internal to src/platform/menu.

class PopupMenuWidget;
class QAccessibleInterface;

// Makes Qt ask for the popups' accessible objects here.
void InstallPopupMenuAccessibility();
// The accessible object of the popup's item (an index into its menu), made on first use.
QAccessibleInterface* AccessibleMenuItem(PopupMenuWidget& popup, int item);
// The popup is on screen and takes the keys: readers read it as a menu that took the focus (a
// popup window takes no focus of its own that they could follow).
void NotifyMenuOpened(PopupMenuWidget& popup);
// The item became the highlighted one: readers read it.
void NotifyMenuItemFocused(PopupMenuWidget& popup, int item);
