#pragma once

// What the menu layer's parts share below CMenu: the measure request of an owner-drawn item, the
// popup's tracking flags, and what the object attached to a menu handle does for the others.

#include "platform/base/WinTypes.h"

// The owner-draw measure request (WM_MEASUREITEM) and the popup's tracking flags (TPM_*).
#if !defined(_WIN32)
#include "platform/base/posix/MenuNames.h"
#endif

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
