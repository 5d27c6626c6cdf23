/*
 * Turns a DrawEdge request into one-pixel lines. The edge bits pick up to two rings, outer first,
 * and each ring is a pair of colour roles. Each ring is laid along the requested sides of a
 * rectangle that then shrinks by a pixel on each drawn side. Lines come out in drawing order, so a
 * later line covers the corner pixels of an earlier one.
 */
#include "platform/gdi/EdgeLines.h"

namespace {

// The colour roles of one ring: topLeft for its top and left lines, bottomRight for its right and
// bottom ones.
struct Border {
    int topLeft;
    int bottomRight;
};

} // namespace

std::vector<EdgeLine> EdgeLines(const RECT& rect, UINT edge, UINT flags, RECT* inside) {
    std::vector<Border> borders;
    // Raised wins when both bits of a ring are set. With neither set there is no ring, so edge 0
    // yields no lines and inside equals rect.
    if (edge & BDR_RAISEDOUTER) {
        borders.push_back({COLOR_3DLIGHT, COLOR_3DDKSHADOW});
    } else if (edge & BDR_SUNKENOUTER) {
        borders.push_back({COLOR_3DSHADOW, COLOR_3DHIGHLIGHT});
    }
    if (edge & BDR_RAISEDINNER) {
        borders.push_back({COLOR_3DHIGHLIGHT, COLOR_3DSHADOW});
    } else if (edge & BDR_SUNKENINNER) {
        borders.push_back({COLOR_3DDKSHADOW, COLOR_3DLIGHT});
    }
    std::vector<EdgeLine> lines;
    RECT r = rect;
    for (const Border& border : borders) {
        // Stops once the rectangle is used up. For example, a 1-pixel-wide rect with
        // BF_LEFT|BF_RIGHT has no width left after the outer ring, so the inner ring is skipped.
        if (r.right <= r.left || r.bottom <= r.top) {
            break;
        }
        if (flags & BF_TOP) {
            lines.push_back({{r.left, r.top, r.right, r.top + 1}, border.topLeft});
        }
        if (flags & BF_LEFT) {
            lines.push_back({{r.left, r.top, r.left + 1, r.bottom}, border.topLeft});
        }
        if (flags & BF_RIGHT) {
            // Right and bottom come after top and left, so they own the top-right and bottom-left
            // corners.
            lines.push_back({{r.right - 1, r.top, r.right, r.bottom}, border.bottomRight});
        }
        if (flags & BF_BOTTOM) {
            lines.push_back({{r.left, r.bottom - 1, r.right, r.bottom}, border.bottomRight});
        }
        // Only drawn sides move in, so the next ring sits a pixel inside this one.
        r.left += (flags & BF_LEFT) ? 1 : 0;
        r.top += (flags & BF_TOP) ? 1 : 0;
        r.right -= (flags & BF_RIGHT) ? 1 : 0;
        r.bottom -= (flags & BF_BOTTOM) ? 1 : 0;
    }
    *inside = r;
    return lines;
}
