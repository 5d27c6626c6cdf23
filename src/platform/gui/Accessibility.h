#pragma once

// What assistive technology (screen readers, magnifiers, test tools) learns about a window. Every
// window is exposed with a role from its class (push button, static text, scroll bar, dialog), a
// name (its window text unless one is set here), its states (focused, disabled, invisible) and its
// actions (a button's press, a scroll bar's steps). A window whose class says too little about
// what it stands for (a child dialog that is one entry of a list) is given its role here.

#include <string_view>
#include <vector>

class CWnd;
class WindowData;

enum class AccessibleRole : int {
    FromClass = 0,
    List = 1,     // a window whose children are the entries of a list
    ListItem = 2, // one entry of a list, read as one line (its name)
};

void SetAccessibleRole(CWnd& wnd, AccessibleRole role);
// Empty: the window text is the name again.
void SetAccessibleName(CWnd& wnd, std::u16string_view name);

// Makes child windows of `owner` the entries of one list, named `name`: assistive technology sees
// the list among the owner's children in their place, and in it the first `count` entries only
// (SetAccessibleListCount), each with its position ("2 of 3"). Entries past the count stand for
// nothing and are left out of the tree.
void SetAccessibleList(CWnd& owner, std::u16string_view name, const std::vector<CWnd*>& entries);
void SetAccessibleListCount(CWnd& owner, int count);

// Gives the keyboard focus to a list entry itself, where a child dialog would hand it on to its
// first control: the entry is read as one line with its place in the list, and keys act from it.
void FocusListEntry(CWnd& entry);

// The window that has the focus now stands for something else (its name changed under it):
// readers read it again, as for a focus change. Nothing while the program is not active.
void NotifyFocusReplaced(CWnd& focused);

// Says `text` to the user without moving the focus, politely (after what is being read): a
// notification object of the window shows with the text as its name.
void Announce(CWnd& window, std::u16string_view text);

// For the platform layer: makes Qt ask this layer for the windows' accessible objects.
void InstallWindowAccessibility();
// The window goes: the list and notification objects made for it go with it.
void ReleaseWindowAccessibility(WindowData& data);
