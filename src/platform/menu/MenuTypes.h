#pragma once

// What the menu layer's parts share below CMenu: the measure request of an owner-drawn item, the
// popup's tracking flags, and what the object attached to a menu handle does for the others.

#include "platform/base/WinTypes.h"

// An owner-draw measure request (WM_MEASUREITEM, lParam points to it). For menus CtlID is unused.
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    UINT_PTR itemData = 0;
};

// TrackPopupMenu flags beyond TPM_LEFTALIGN and TPM_RIGHTBUTTON.
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// The object attached to a menu handle (a CMenu), as the registry and the popup see it: it
// measures and draws the handle's owner-drawn items, and lets go of the handle when it dies.
class MenuObject {
public:
    virtual void MeasureItem(MEASUREITEMSTRUCT* measureItem) = 0;
    virtual void DrawItem(DRAWITEMSTRUCT* drawItem) = 0;
    // The handle was destroyed without this object (with the menu it was an item of).
    virtual void ForgetHandle(HMENU menu) = 0;

protected:
    ~MenuObject() = default;
};
