/*
 * Divides the system's or a window's DPI by 96, falling back to the system ratio, then to 1, when
 * a DPI reads 0.
 */
#include "platform/gdi/win32/DisplayRatio.h"

namespace {

constexpr double kLayoutDpi = 96.0;

} // namespace

double DisplayRatio() {
    const UINT dpi = ::GetDpiForSystem();
    return dpi != 0 ? dpi / kLayoutDpi : 1.0;
}

double WindowRatio(HWND window) {
    const UINT dpi = window != nullptr ? ::GetDpiForWindow(window) : 0;
    return dpi != 0 ? dpi / kLayoutDpi : DisplayRatio();
}
