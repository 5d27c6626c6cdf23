#pragma once

// Small fixtures of the controls' tests: decoded test images, a skinned parent window that hands
// its composed picture to its buttons and records what its children tell it, and pixel reading.

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Image.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CWnd.h"
#include "ui/controls/CLumButton.h"
#include "ui/controls/CLumStatic.h"

#include "GuiTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace controls_test {

// A PNG of one colour with the given alpha (0-255), decoded like the skin's images.
inline std::unique_ptr<Image> SolidImage(int width, int height, COLORREF colour, int alpha = 255) {
    const std::vector<std::uint8_t> png = gui_test::SolidPng(width, height, colour, alpha);
    return Image::FromPng(std::span(png.data(), png.size()));
}

// The colour the skin has at a parent pixel: every pixel differs, so a copy taken from the wrong
// place shows.
inline COLORREF SkinColour(int x, int y) {
    return RGB(static_cast<BYTE>(40 + x % 200), static_cast<BYTE>(30 + y % 200), 90);
}

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT notifyCode = 0;
};

// A top-level window painted with SkinColour, composed off screen and handed to its buttons.
class SkinnedParent : public CWnd {
public:
    bool Create(int width, int height) {
        return CreateEx(0, kWindowClassPlain, u"test parent", WS_POPUP | WS_VISIBLE,
                        RECT{0, 0, width, height}, nullptr, 0) != FALSE;
    }
    std::vector<CLumButton*> buttons;
    std::vector<Received> received;
    bool paintSkin = true;

    int Count(UINT message) const {
        int n = 0;
        for (const auto& r : received) {
            n += r.message == message ? 1 : 0;
        }
        return n;
    }

protected:
    void OnPaint() override {
        CPaintDC dc(this);
        if (!paintSkin) {
            return;
        }
        RECT client;
        GetClientRect(&client);
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, client.right, client.bottom);
        CBitmap* old = mem.SelectObject(&bitmap);
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                mem.FillSolidRect(x, y, 1, 1, SkinColour(x, y));
            }
        }
        for (CLumButton* button : buttons) {
            button->CopyParentBackground(&mem);
        }
        dc.BitBlt(0, 0, client.right, client.bottom, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND || message == WM_NOTIFY || message == WM_MOUSEMOVE) {
            Received r{message, wParam, lParam};
            if (message == WM_NOTIFY) {
                r.notifyCode = reinterpret_cast<const NMHDR*>(lParam)->code;
            }
            received.push_back(r);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Keeps the desktop's own pointer events away from the windows while it lives (see
// gui_test::PointerShield).
using PointerEventShield = gui_test::PointerShield;

// What the window shows on screen, children composed over it by the desktop.
inline gui_test::Picture Grab(CWnd& wnd) {
    return gui_test::GrabWindow(wnd);
}

inline COLORREF PixelAt(const gui_test::Picture& picture, int x, int y) {
    return picture.At(x, y);
}

// Channel-wise distance, for colours that went through blending and rounding.
inline int ColourDistance(COLORREF a, COLORREF b) {
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

} // namespace controls_test
