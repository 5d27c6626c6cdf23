#pragma once

// What assistive technology (screen readers, magnifiers, test tools) learns about a window. Every
// window is exposed with a role from its class (push button, static text, scroll bar, dialog), a
// name (its window text unless one is set here), its states (focused, disabled, invisible) and its
// actions (a button's press, a scroll bar's steps). A window whose class says too little about
// what it stands for (a child dialog that is one entry of a list) is given its role here.

#include <string_view>

class CWnd;

enum class AccessibleRole : int {
    FromClass = 0,
    List = 1,     // a window whose children are the entries of a list
    ListItem = 2, // one entry of a list, read as one line (its name)
};

void SetAccessibleRole(CWnd& wnd, AccessibleRole role);
// Empty: the window text is the name again.
void SetAccessibleName(CWnd& wnd, std::u16string_view name);

// For the platform layer: makes Qt ask this layer for the windows' accessible objects.
void InstallWindowAccessibility();
