#include "platform/gdi/SystemMetrics.h"

#include "platform/gdi/win32/ScreenCoordinates.h"

#include <atomic>

// GetSysColor and GetSysColorBrush are the system's own here.

namespace {

constexpr int kDefaultDpi = 96;

std::atomic<int> g_dpiX{0};
std::atomic<int> g_dpiY{0};
std::atomic<bool> g_palette{false};

} // namespace

int DisplayDevice::LogPixelsX() {
    const int dpi = g_dpiX.load();
    return dpi > 0 ? dpi : kDefaultDpi;
}

int DisplayDevice::LogPixelsY() {
    const int dpi = g_dpiY.load();
    return dpi > 0 ? dpi : kDefaultDpi;
}

bool DisplayDevice::IsPaletteDevice() {
    if (g_palette.load()) {
        return true;
    }
    HDC screen = ::GetDC(nullptr);
    const bool palette = screen != nullptr && (::GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
    ::ReleaseDC(nullptr, screen);
    return palette;
}

void DisplayDevice::SetResolutionForTesting(int dpiX, int dpiY) {
    g_dpiX.store(dpiX);
    g_dpiY.store(dpiY);
}

void DisplayDevice::SetPaletteDeviceForTesting(bool palette) {
    g_palette.store(palette);
}

int LogicalSystemMetrics(int index) {
    const int device = (::GetSystemMetrics)(index);
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CYMAXIMIZED:
        return screen::PrimaryToLogical(device);
    default:
        // Sizes of the system's own drawing (a menu line, a border) stay in device pixels: the
        // owner-drawn popup measures its items in the system's pixels.
        return device;
    }
}
