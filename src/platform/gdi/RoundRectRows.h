#pragma once

// The pixels of a rectangle with rounded corners, as both backends build a window's shape from
// them: one span per row, so the shape is the same pixels everywhere.

#include <vector>

struct RowSpan {
    int left;
    int top;
    int right; // exclusive
};

// The rows of the rectangle (right and bottom exclusive, any corner order) whose corners are cut
// by ellipses of ellipseWidth x ellipseHeight pixels, top to bottom; rows cut away entirely are
// left out.
std::vector<RowSpan> RoundRectRows(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
