#pragma once

// The menu API's names (the measure request of owner-drawn items, the popup alignment flags) where
// the platform has none of its own, with the API's values. Include platform/menu/MenuTypes.h, not
// this header.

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
