/*
 * Builds a rounded-rectangle region from the shared row list. Runs of one-pixel rows with equal
 * extent are merged into rectangles, which are packed behind an RGNDATA header with their bounds
 * and handed to ExtCreateRegion. The handle is registered as owned.
 */
#include "platform/gdi/CRgn.h"

#include "platform/gdi/RoundRectRows.h"

#include <cstring>
#include <vector>

CRgn::CRgn() : CGdiObject(Kind::Region) {}

CRgn::~CRgn() = default;

bool CRgn::IsCreated() const {
    return GetSafeHandle() != nullptr;
}

// The system's CreateRoundRectRgn rounds its corners its own way; the shape is built from the
// same rows on every backend instead, so a window has the same outline everywhere.
BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    if (IsCreated()) {
        return FALSE;
    }
    const std::vector<RowSpan> rows = RoundRectRows(left, top, right, bottom, ellipseWidth, ellipseHeight);
    std::vector<RECT> rects;
    rects.reserve(rows.size());
    // Empty until the first rectangle is taken whole; after that left and right widen and bottom
    // follows the latest row. E.g. rows 0:[2,8), 1:[1,9), 2:[0,10), 3:[0,10) give rects {2,0,8,1},
    // {1,1,9,2}, {0,2,10,4} and bounds {0,0,10,4}.
    RECT bounds{0, 0, 0, 0};
    for (const RowSpan& row : rows) {
        // Rows of equal extent one under the other make one rectangle.
        if (!rects.empty() && rects.back().bottom == row.top && rects.back().left == row.left &&
            rects.back().right == row.right) {
            rects.back().bottom = row.top + 1;
        } else {
            rects.push_back({row.left, row.top, row.right, row.top + 1});
        }
        if (bounds.right <= bounds.left) {
            bounds = rects.back();
        } else {
            bounds.left = std::min(bounds.left, static_cast<LONG>(row.left));
            bounds.right = std::max(bounds.right, static_cast<LONG>(row.right));
            bounds.bottom = row.top + 1;
        }
    }
    // Header, then the rectangles back to back, the layout ExtCreateRegion reads.
    std::vector<unsigned char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER header{};
    header.dwSize = sizeof(RGNDATAHEADER);
    header.iType = RDH_RECTANGLES;
    header.nCount = static_cast<DWORD>(rects.size());
    header.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    header.rcBound = bounds;
    std::memcpy(data.data(), &header, sizeof(header));
    if (!rects.empty()) {
        std::memcpy(data.data() + sizeof(header), rects.data(), rects.size() * sizeof(RECT));
    }
    HRGN region = ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
    if (region == nullptr) {
        return FALSE;
    }
    AdoptHandle(region, true);
    return TRUE;
}

// FALSE when nothing was created.
BOOL CRgn::DeleteObject() {
    return ReleaseHandle();
}
