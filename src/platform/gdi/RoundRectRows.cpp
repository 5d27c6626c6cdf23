/*
 * Computes the row spans of a rounded rectangle. Corners are normalized, and the ellipse size is
 * clamped to the box and halved into radii. For each row, the pixel centre's depth into the top or
 * bottom corner band gives the horizontal inset from the ellipse equation, rounded to whole
 * pixels.
 */
#include "platform/gdi/RoundRectRows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

std::vector<RowSpan> RoundRectRows(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    const int width = right - left;
    const int height = bottom - top;
    // Negative sizes count by magnitude and are capped at the box; width 10 with ellipseWidth 30
    // gives rx = 5.
    const double rx = std::clamp(std::abs(ellipseWidth), 0, width) / 2.0;
    const double ry = std::clamp(std::abs(ellipseHeight), 0, height) / 2.0;
    // A radius under half a pixel rounds nothing away, and skipping the formula also avoids
    // dividing by a zero ry.
    const bool square = rx < 0.5 || ry < 0.5;
    std::vector<RowSpan> rows;
    rows.reserve(static_cast<std::size_t>(height));
    // Row by row: a row whose pixel centre lies in a corner band is shortened on both sides by
    // where the corner ellipse crosses it.
    for (int y = 0; y < height; ++y) {
        int cut = 0;
        if (!square) {
            const double centre = y + 0.5;
            double dy = 0.0;
            if (centre < ry) {
                dy = ry - centre;
            } else if (centre > height - ry) {
                dy = centre - (height - ry);
            }
            // Example: rx = ry = 4, row 0 has centre 0.5 and dy 3.5, so the inset is 4 - 4*sqrt(1
            // - 12.25/16) ≈ 2.06, and the cut is 2.
            const double inset = rx - rx * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (ry * ry)));
            cut = static_cast<int>(std::lround(inset));
        }
        // A row narrowed to nothing is left out rather than emitted empty.
        if (width - 2 * cut <= 0) {
            continue;
        }
        rows.push_back({left + cut, top + y, right - cut});
    }
    return rows;
}
