#include "platform/gdi/win32/ScreenCoordinates.h"

#include <shellscalingapi.h>

namespace {

struct Monitor {
    POINT origin;
    RECT device;
    UINT dpi;
};

Monitor Describe(HMONITOR handle) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (!handle || !::GetMonitorInfoW(handle, &info)) {
        return Monitor{POINT{0, 0}, RECT{0, 0, 0, 0}, 96};
    }
    if (::GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK || dpiX == 0) {
        dpiX = 96;
    }
    return Monitor{POINT{info.rcMonitor.left, info.rcMonitor.top}, info.rcMonitor, dpiX};
}

// Floor of value * num / den, for coordinates left of or above a monitor's corner too.
LONG Scale(LONG value, UINT num, UINT den) {
    const long long product = static_cast<long long>(value) * num;
    long long q = product / den;
    if (product % den != 0 && product < 0) {
        --q;
    }
    return static_cast<LONG>(q);
}

POINT FromCorner(const Monitor& m, POINT p, UINT num, UINT den) {
    return POINT{m.origin.x + Scale(p.x - m.origin.x, num, den), m.origin.y + Scale(p.y - m.origin.y, num, den)};
}

RECT LogicalArea(const Monitor& m) {
    const POINT corner = FromCorner(m, POINT{m.device.right, m.device.bottom}, 96, m.dpi);
    return RECT{m.device.left, m.device.top, corner.x, corner.y};
}

struct Search {
    POINT logical;
    HMONITOR found;
};

BOOL CALLBACK FindLogical(HMONITOR handle, HDC, LPRECT, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    const RECT area = LogicalArea(Describe(handle));
    if (::PtInRect(&area, search->logical)) {
        search->found = handle;
        return FALSE;
    }
    return TRUE;
}

} // namespace

namespace screen {

POINT ToLogical(POINT device) {
    const Monitor m = Describe(::MonitorFromPoint(device, MONITOR_DEFAULTTONEAREST));
    return FromCorner(m, device, 96, m.dpi);
}

POINT ToDevice(POINT logical) {
    // The monitor whose logical area holds the point; off every monitor, the one nearest to it
    // (a corner stays put, so a point just outside a monitor belongs to it either way).
    Search search{logical, nullptr};
    ::EnumDisplayMonitors(nullptr, nullptr, FindLogical, reinterpret_cast<LPARAM>(&search));
    const HMONITOR handle = search.found ? search.found : ::MonitorFromPoint(logical, MONITOR_DEFAULTTONEAREST);
    const Monitor m = Describe(handle);
    return FromCorner(m, logical, m.dpi, 96);
}

int PrimaryToLogical(int device) {
    const Monitor m = Describe(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
    return static_cast<int>(Scale(device, 96, m.dpi));
}

} // namespace screen
