/*
 * Owns a QRegion built row by row from RoundRectRows. Adopt accepts a region only while none is
 * held, so a second create fails until DeleteObject releases the first.
 */
#include "platform/gdi/CRgn.h"

#include "platform/gdi/RoundRectRows.h"

#include <QRegion>

CRgn::CRgn() : CGdiObject(Kind::Region) {}

CRgn::~CRgn() = default;

BOOL CRgn::Adopt(QRegion region) {
    if (m_region != nullptr) {
        return FALSE;
    }
    m_region = std::make_unique<QRegion>(std::move(region));
    return TRUE;
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    QRegion region;
    for (const RowSpan& row : RoundRectRows(left, top, right, bottom, ellipseWidth, ellipseHeight)) {
        // Each row becomes a rectangle one pixel high covering [left, right); a row from 2 to 8
        // gives width 6.
        region += QRect(row.left, row.top, row.right - row.left, 1);
    }
    return Adopt(std::move(region));
}

BOOL CRgn::DeleteObject() {
    if (m_region == nullptr) {
        return FALSE;
    }
    m_region.reset();
    return TRUE;
}
