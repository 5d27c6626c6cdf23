// Handles of drawing objects and contexts, selection, stock objects.

#include "Surface.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/CRgn.h"

#include <gtest/gtest.h>

using namespace gditest;

// FromHandle returns the wrapper that owns a live handle. Once the object is deleted or destroyed,
// that handle maps to nothing.
TEST(GdiHandles, MapBackWhileTheObjectLivesAndNeverAfter) {
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    CBrush brush(RGB(4, 5, 6));
    CFont font;
    LOGFONT logFont{};
    logFont.lfHeight = -11;
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 3, 3));
    CRgn region;
    ASSERT_TRUE(region.CreateRoundRectRgn(0, 0, 10, 10, 3, 3));

    EXPECT_EQ(::GetObjectType(pen.GetSafeHandle()), static_cast<DWORD>(OBJ_PEN)) << "a real system object";
    EXPECT_EQ(::GetObjectType(region.GetSafeHandle()), static_cast<DWORD>(OBJ_REGION));
    EXPECT_EQ(CPen::FromHandle(pen), &pen);
    EXPECT_EQ(CBrush::FromHandle(brush), &brush);
    EXPECT_EQ(CFont::FromHandle(font), &font);
    EXPECT_EQ(CBitmap::FromHandle(bitmap), &bitmap);
    EXPECT_EQ(CGdiObject::FromHandle(region.GetSafeHandle()), &region);
    // FromHandle also checks the kind of object. A pen handle cast to HBRUSH gives nullptr, not
    // the pen's wrapper.
    EXPECT_EQ(CBrush::FromHandle(reinterpret_cast<HBRUSH>(pen.GetSafeHandle())), nullptr) << "a pen is no brush";

    const HGDIOBJ penHandle = pen.GetSafeHandle();
    const HGDIOBJ regionHandle = region.GetSafeHandle();
    EXPECT_TRUE(pen.DeleteObject());
    EXPECT_TRUE(region.DeleteObject());
    // DeleteObject clears the wrapper's handle as well as removing its mapping.
    EXPECT_EQ(pen.GetSafeHandle(), nullptr);
    EXPECT_EQ(CGdiObject::FromHandle(penHandle), nullptr);
    EXPECT_EQ(CGdiObject::FromHandle(regionHandle), nullptr);
    EXPECT_FALSE(pen.DeleteObject()) << "twice is once too many";

    // This shows the destructor path: leaving the scope removes both the mapping and the system
    // object, which GetObjectType then reports as 0.
    HGDIOBJ brushHandle = nullptr;
    {
        CBrush gone(RGB(7, 8, 9));
        brushHandle = gone.GetSafeHandle();
    }
    EXPECT_EQ(CGdiObject::FromHandle(brushHandle), nullptr);
    EXPECT_EQ(::GetObjectType(brushHandle), 0u) << "the system object went with it";
}

TEST(GdiSelection, ReturnsThePreviousObjectOfThatKind) {
    Surface surface(4, 4);
    CDC& dc = surface.dc;
    // A fresh Surface context holds the stock black pen and white brush, found through the same
    // stock wrappers.
    EXPECT_EQ(dc.GetCurrentPen(), CPen::FromStock(BLACK_PEN)) << "a new context holds the stock objects";
    EXPECT_EQ(dc.GetCurrentBrush(), CBrush::FromStock(WHITE_BRUSH));

    CPen pen(PS_SOLID, 2, RGB(9, 9, 9));
    CBrush brush(RGB(1, 1, 1));
    EXPECT_EQ(dc.SelectObject(&pen), CPen::FromStock(BLACK_PEN));
    // Passing the brush through a CGdiObject pointer still selects it as a brush and returns the
    // previous brush.
    EXPECT_EQ(dc.SelectObject(static_cast<CGdiObject*>(&brush)), CBrush::FromStock(WHITE_BRUSH));
    EXPECT_EQ(dc.GetCurrentPen(), &pen);
    EXPECT_EQ(dc.SelectObject(CPen::FromStock(NULL_PEN)), &pen);
    CBrush empty;
    // A wrapper with no handle is not selected, returns nullptr and leaves the current brush in
    // place.
    EXPECT_EQ(dc.SelectObject(&empty), nullptr) << "an object without a handle is not selected";
    EXPECT_EQ(dc.GetCurrentBrush(), &brush);
    // Puts the stock brush back, so `brush` is no longer current when it goes out of scope.
    dc.SelectObject(CBrush::FromStock(WHITE_BRUSH));
}

TEST(GdiSelection, BitmapsGoOnlyIntoMemoryContextsAndNoneRestoresTheFirst) {
    CDC dc;
    CBitmap first;
    ASSERT_TRUE(first.CreateCompatibleBitmap(nullptr, 2, 2));
    // Before CreateCompatibleDC the context has no handle, so selecting returns nullptr.
    EXPECT_EQ(dc.SelectObject(&first), nullptr) << "a context not yet made holds nothing";
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_FALSE(dc.CreateCompatibleDC(nullptr)) << "made once";
    // The context's first bitmap has no wrapper, so selecting returns nullptr even though a bitmap
    // was replaced.
    EXPECT_EQ(dc.SelectObject(&first), nullptr) << "the context's own first bitmap is no object here";
    CBitmap second;
    ASSERT_TRUE(second.CreateCompatibleBitmap(&dc, 5, 3));
    EXPECT_EQ(dc.SelectObject(&second), &first);
    EXPECT_EQ(dc.GetCurrentBitmap(), &second);
    // HORZRES and VERTRES report the size of the selected bitmap, 5 x 3.
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 5);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 3);
    // Selecting a null CBitmap pointer puts the first bitmap back and returns `second`.
    // GetCurrentBitmap then gives nullptr, since the first bitmap has no wrapper.
    EXPECT_EQ(dc.SelectObject(static_cast<CBitmap*>(nullptr)), &second);
    EXPECT_EQ(dc.GetCurrentBitmap(), nullptr);
    EXPECT_TRUE(dc.DeleteDC());
    EXPECT_EQ(dc.GetSafeHdc(), nullptr);
}

TEST(GdiSelection, ABitmapThatGoesWhileSelectedIsReallyDeleted) {
    // As a context and its bitmap members go in reverse order of declaration.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    HGDIOBJ handle = nullptr;
    {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 4, 4));
        dc.SelectObject(&bitmap);
        handle = bitmap.GetSafeHandle();
    }
    // Destroying the wrapper deselects the bitmap before deleting it, so the system object is
    // really gone.
    EXPECT_EQ(::GetObjectType(handle), 0u) << "the system would keep a selected bitmap";
    EXPECT_EQ(dc.GetCurrentBitmap(), nullptr);
    // The context no longer holds the deleted handle as its current bitmap.
    EXPECT_NE(::GetCurrentObject(dc.GetSafeHdc(), OBJ_BITMAP), handle);
}

TEST(DcHandles, AttachSharesTheContextAndFromHandleFindsItsObject) {
    Surface surface(4, 4);
    const HDC handle = surface.dc.GetSafeHdc();
    ASSERT_NE(handle, nullptr);
    // FromHandle finds the Surface's own CDC from the raw handle.
    EXPECT_EQ(CDC::FromHandle(handle), &surface.dc);

    CDC borrower;
    ASSERT_TRUE(borrower.Attach(handle));
    borrower.SetTextColor(RGB(1, 2, 3));
    EXPECT_EQ(surface.dc.GetTextColor(), RGB(1, 2, 3)) << "one handle, one set of attributes";
    borrower.FillSolidRect(0, 0, 1, 1, RGB(255, 0, 0));
    EXPECT_EQ(surface.At(0, 0), Opaque(RGB(255, 0, 0))) << "one surface";
    // Detach returns the handle and empties the borrower, leaving the Surface's context alive.
    EXPECT_EQ(borrower.Detach(), handle);
    EXPECT_EQ(borrower.GetSafeHdc(), nullptr);
    EXPECT_EQ(::GetObjectType(handle), static_cast<DWORD>(OBJ_MEMDC)) << "detaching deletes nothing";
    // Attaching a null handle fails.
    EXPECT_FALSE(borrower.Attach(nullptr));
}

TEST(DcHandles, AContextTheSystemMadeGetsAnObjectThatDrawsOnIt) {
    // As an owner-draw request hands over a context of the system's.
    HDC system = ::CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 3, 3));
    HGDIOBJ old = ::SelectObject(system, bitmap.GetSafeHandle());

    // The context was made outside any wrapper, so FromHandle has to supply one. It returns the
    // same object for repeated lookups and finds the wrapper of the bitmap that was selected by
    // hand.
    CDC* dc = CDC::FromHandle(system);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetSafeHdc(), system);
    EXPECT_EQ(CDC::FromHandle(system), dc) << "the same object while the handle lives";
    EXPECT_EQ(dc->GetCurrentBitmap(), &bitmap);
    dc->FillSolidRect(0, 0, 3, 3, RGB(0, 0, 255));
    ::SelectObject(system, old);
    ::DeleteDC(system);

    // A bitmap handle cast to HDC gives nullptr, because FromHandle accepts only device contexts.
    EXPECT_EQ(CDC::FromHandle(reinterpret_cast<HDC>(bitmap.GetSafeHandle())), nullptr) << "not a context";
}
