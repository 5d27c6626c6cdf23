#pragma once

// The arithmetic of the label: text layout flags from the static control's style, the bands of the
// horizontal gradient fill, and the point-size conversion that keeps a size in points at the same
// pixel height on every screen. Kept apart from the window so that it can be checked on its own.

#include "platform/base/WinTypes.h"

#include <string_view>
#include <vector>

namespace LabelLayout {

// DrawText flags for the label's text under the given static style.
UINT TextFormat(DWORD style, std::u16string_view text);

// Whether text that needs `needed` (a DT_CALCRECT answer) fits `room`, the part of the label that
// is seen (its rectangle cut by its parent's). A text exactly as large as the room fits.
bool TextFits(SIZE needed, SIZE room);
// The format that draws a text that does not fit: one line ending in an ellipsis, aligned as
// `format` says, never a second line cut in half.
UINT EllipsisFormat(UINT format);

struct GradientBand {
    RECT rect{}; // the pixels the band covers (right and bottom exclusive)
    COLORREF colour = 0;
};

// At most 100 bands from `left` (colour at the left edge) towards `right`, over `area`; the last band
// reaches the right edge. An empty or inverted area gives no band.
std::vector<GradientBand> GradientBands(const RECT& area, COLORREF left, COLORREF right);

// Tenths of a point that give `points` points the height they have at 96 dots per inch whatever
// the screen's resolution: the size scaled by 96 / dpiX, for CFont::CreatePointFont to convert at
// the context's vertical resolution.
int PointSizeToTenths(int points, int dpiX);

} // namespace LabelLayout
