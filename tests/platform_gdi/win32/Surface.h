#pragma once

// A memory context with a bitmap of its own, filled with one colour or left transparent, and its
// pixels as premultiplied ARGB values (0xAARRGGBB).

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace gditest {

constexpr std::uint32_t kTransparent = 0;

constexpr std::uint32_t Opaque(COLORREF color) {
    return 0xFF000000u | std::uint32_t{GetRValue(color)} << 16 | std::uint32_t{GetGValue(color)} << 8 |
           GetBValue(color);
}

constexpr int AlphaOf(std::uint32_t pixel) {
    return static_cast<int>(pixel >> 24);
}
constexpr int RedOf(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 16) & 0xFF);
}
constexpr int GreenOf(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 8) & 0xFF);
}
constexpr int BlueOf(std::uint32_t pixel) {
    return static_cast<int>(pixel & 0xFF);
}

class Surface {
public:
    // width x height logical pixels; At, Set and InkBox address the device pixels behind them.
    Surface(int width, int height) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, width, height);
        dc.SelectObject(&bitmap);
        BITMAP info{};
        ::GetObjectW(bitmap.GetSafeHandle(), sizeof(info), &info);
        m_width = info.bmWidth;
        m_height = info.bmHeight;
    }
    Surface(int width, int height, COLORREF fill) : Surface(width, height) {
        dc.FillSolidRect(0, 0, width, height, fill);
    }

    std::uint32_t At(int x, int y) const {
        ::GdiFlush();
        DIBSECTION section{};
        ::GetObjectW(bitmap.GetSafeHandle(), sizeof(section), &section);
        return static_cast<const std::uint32_t*>(section.dsBm.bmBits)[y * section.dsBm.bmWidth + x];
    }
    void Set(int x, int y, std::uint32_t pixel) {
        ::GdiFlush();
        DIBSECTION section{};
        ::GetObjectW(bitmap.GetSafeHandle(), sizeof(section), &section);
        static_cast<std::uint32_t*>(section.dsBm.bmBits)[y * section.dsBm.bmWidth + x] = pixel;
    }

    // The box of pixels that differ from background: {left, top, right, bottom}, all 0 if none.
    RECT InkBox(std::uint32_t background) const {
        RECT box{m_width, m_height, 0, 0};
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                if (At(x, y) != background) {
                    box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                           std::max<LONG>(box.bottom, y + 1)};
                }
            }
        }
        return box.right == 0 ? RECT{0, 0, 0, 0} : box;
    }

    CDC dc;
    CBitmap bitmap;

private:
    int m_width = 0;
    int m_height = 0;
};

} // namespace gditest

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
