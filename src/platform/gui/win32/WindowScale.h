#pragma once

// The layer's coordinates are logical pixels (96 per inch), the skin's numbers; the system's are
// the device pixels of a per-monitor DPI aware program. One window's scale is its DPI over 96:
// logical values become device values on the way in (creation, moves, invalidation, regions) and
// device values logical ones on the way out (geometry, pointer positions, sizes, paint and
// owner-draw rectangles). At 96 DPI both ways are the identity, so nothing differs from Linux.

#include "platform/base/WinTypes.h"

class WindowScale {
public:
    // The scale of a window (null: of the primary monitor, where new top-level windows appear).
    explicit WindowScale(HWND handle);
    explicit WindowScale(UINT dpi) : m_dpi(dpi ? dpi : 96) {}

    UINT Dpi() const { return m_dpi; }
    bool IsIdentity() const { return m_dpi == 96; }

    int ToDevice(int logical) const;
    int ToLogical(int device) const;
    POINT ToDevice(POINT logical) const;
    POINT ToLogical(POINT device) const;
    // Rectangles keep every pixel they touch: the far edges round outward.
    RECT ToDevice(const RECT& logical) const;
    RECT ToLogical(const RECT& device) const;
    // A new region of the given one's pixels at this scale (the caller owns it); null on failure.
    HRGN RegionToDevice(HRGN logical) const;

private:
    UINT m_dpi;
};
