// The image button's own surface under the Qt painting model: what it composed, before the desktop
// puts it on screen.
#include "LumButtonFixture.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using namespace controls_test;

COLORREF ToColorRef(QRgb rgb) {
    return RGB(static_cast<BYTE>(qRed(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qBlue(rgb)));
}

TEST_F(LumButtonTest, TranslucentImageBlendsOverTheParentCopy) {
    auto glass = SolidImage(30, 20, RGB(0, 0, 255), 128);
    ASSERT_TRUE(button.SetStateImages(glass.get(), glass.get(), glass.get(), glass.get()));
    parent.Invalidate();
    parent.UpdateWindow();
    button.Invalidate();
    button.UpdateWindow();
    // The button's own surface holds the composed face: opaque, the skin under the glass.
    const QImage& surface = button.Surface();
    for (POINT p : {POINT{0, 0}, POINT{12, 7}, POINT{29, 19}}) {
        const QRgb pixel = surface.pixel(p.x, p.y);
        EXPECT_EQ(qAlpha(pixel), 255);
        const COLORREF skin = SkinColour(kButtonRect.left + p.x, kButtonRect.top + p.y);
        const COLORREF expected = RGB(static_cast<BYTE>(GetRValue(skin) * 127 / 255),
                                      static_cast<BYTE>(GetGValue(skin) * 127 / 255),
                                      static_cast<BYTE>(128 + GetBValue(skin) * 127 / 255));
        EXPECT_LE(ColourDistance(ToColorRef(pixel), expected), 2) << p.x << "," << p.y;
    }
}

} // namespace
