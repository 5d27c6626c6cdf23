#include "platform/gui/Icon.h"

HICON LoadIconResource(UINT id) {
    // The program's .ico resource at the system's large icon size, shared.
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0,
                                           LR_DEFAULTSIZE | LR_SHARED));
}
