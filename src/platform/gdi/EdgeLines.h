#pragma once

// The lines of CDC::DrawEdge, alike on each backend: which one-pixel lines an edge is made of and
// in which system colour each is drawn. Internal to src/platform/gdi.

#include "platform/gdi/GdiTypes.h"

#include <vector>

struct EdgeLine {
    RECT rect;     // the line's pixels (right and bottom exclusive)
    int colorRole; // its COLOR_* role
};

// Outer line first, then the inner one a pixel further in, along the BF_* sides; the bottom-right
// colour owns the two corners where the colours meet. *inside gets what the lines leave free.
std::vector<EdgeLine> EdgeLines(const RECT& rect, UINT edge, UINT flags, RECT* inside);
