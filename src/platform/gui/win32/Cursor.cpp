#include "platform/gui/Cursor.h"

HCURSOR LoadCursorResource(UINT id) {
    // The program's .cur resource, shared: the system keeps one copy and never frees it.
    return static_cast<HCURSOR>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0,
                                             LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR LoadStandardCursor(UINT idc) {
    return ::LoadCursorW(nullptr, MAKEINTRESOURCEW(idc));
}
