#pragma once

// Plain values of the drawing layer (pens, brushes, text alignment, edges, device capabilities,
// stock objects). No Qt here. On Windows they are the platform's own; elsewhere the layer defines
// them with the same values, so code above the platform layer reads the same everywhere.

#include "platform/base/WinTypes.h"

#if !defined(_WIN32)
#include "platform/base/posix/GdiNames.h"
#endif

// The bits of one direction of a TextOut alignment.
constexpr UINT TA_HORIZONTAL_MASK = TA_LEFT | TA_RIGHT | TA_CENTER;
constexpr UINT TA_VERTICAL_MASK = TA_TOP | TA_BOTTOM | TA_BASELINE;
