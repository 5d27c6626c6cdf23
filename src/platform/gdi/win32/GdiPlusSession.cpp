#include "platform/gdi/win32/GdiPlusSession.h"

#include <windows.h>

#include <gdiplus.h>

bool EnsureGdiPlus() {
    // Never shut down: pictures may be drawn until the process ends, and the system frees it.
    static const bool started = [] {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}
