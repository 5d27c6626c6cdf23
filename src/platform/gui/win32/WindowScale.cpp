/*
 * Converts coordinates between the logical pixels of the layer and one window's device pixels, at
 * a scale of the window's DPI over 96. The products are formed in 64 bits, so large screen
 * coordinates do not overflow before the division. Single values and points are floored.
 * Rectangles floor their near edges and ceil their far ones, so they never lose a pixel they
 * touch. Regions are converted by rewriting each rectangle of their data.
 */
#include "platform/gui/win32/WindowScale.h"

#include <vector>

namespace {

// Floor and ceiling of value * num / den for the signed coordinates of the screen.
int ScaleDown(int value, int num, int den) {
    // Integer division truncates toward zero, so a negative quotient with a remainder needs one
    // less to floor it. For example, -3 at 144 DPI gives -432 / 96 = -4 by truncation, and the
    // floor is -5.
    long long product = static_cast<long long>(value) * num;
    long long q = product / den;
    return static_cast<int>((product % den != 0 && product < 0) ? q - 1 : q);
}

int ScaleUp(int value, int num, int den) {
    long long product = static_cast<long long>(value) * num;
    long long q = product / den;
    // The mirror of ScaleDown: a positive quotient with a remainder goes one up. For example, 3 at
    // 144 DPI gives 432 / 96 = 4, rounded up to 5.
    return static_cast<int>((product % den != 0 && product > 0) ? q + 1 : q);
}

} // namespace

WindowScale::WindowScale(HWND handle) {
    UINT dpi = handle ? ::GetDpiForWindow(handle) : ::GetDpiForSystem();
    // A zero DPI falls back to 96, which also keeps ToLogical from dividing by zero.
    m_dpi = dpi ? dpi : 96;
}

int WindowScale::ToDevice(int logical) const {
    return ScaleDown(logical, static_cast<int>(m_dpi), 96);
}

int WindowScale::ToLogical(int device) const {
    return ScaleDown(device, 96, static_cast<int>(m_dpi));
}

POINT WindowScale::ToDevice(POINT logical) const {
    return POINT{ToDevice(logical.x), ToDevice(logical.y)};
}

POINT WindowScale::ToLogical(POINT device) const {
    return POINT{ToLogical(device.x), ToLogical(device.y)};
}

RECT WindowScale::ToDevice(const RECT& r) const {
    const int num = static_cast<int>(m_dpi);
    // For example, the logical rectangle 0..3 at 144 DPI becomes 0..5 rather than 0..4, because
    // device pixel 4 is partly covered.
    return RECT{ScaleDown(r.left, num, 96), ScaleDown(r.top, num, 96), ScaleUp(r.right, num, 96),
                ScaleUp(r.bottom, num, 96)};
}

RECT WindowScale::ToLogical(const RECT& r) const {
    const int den = static_cast<int>(m_dpi);
    return RECT{ScaleDown(r.left, 96, den), ScaleDown(r.top, 96, den), ScaleUp(r.right, 96, den),
                ScaleUp(r.bottom, 96, den)};
}

HRGN WindowScale::RegionToDevice(HRGN logical) const {
    // With no buffer, the call only reports the size the region's data needs; 0 means the handle
    // could not be read.
    DWORD size = ::GetRegionData(logical, 0, nullptr);
    if (size == 0) {
        return nullptr;
    }
    std::vector<char> bytes(size);
    auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
    if (::GetRegionData(logical, size, data) != size) {
        return nullptr;
    }
    // Each rectangle of the region grown to the device pixels it covers: a shape at 2x keeps its
    // outline exactly, with no seams between the rectangles.
    auto* rects = reinterpret_cast<RECT*>(data->Buffer);
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        rects[i] = ToDevice(rects[i]);
    }
    // The bound is scaled with the same outward rounding, so it still encloses every scaled
    // rectangle.
    data->rdh.rcBound = ToDevice(data->rdh.rcBound);
    return ::ExtCreateRegion(nullptr, size, data);
}
