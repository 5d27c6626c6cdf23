#pragma once

// The image button's fixture: a skinned parent with one button attached the way a dialog attaches
// its members, four one-colour state pictures, the desktop's own pointer input kept away and the
// hover timer's ticks given by the tests.

#include "ControlsTestSupport.h"
#include "platform/gui/Cursor.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace controls_test {

constexpr COLORREF kNormal = RGB(200, 0, 0);
constexpr COLORREF kHover = RGB(0, 200, 0);
constexpr COLORREF kPressed = RGB(0, 0, 200);
constexpr COLORREF kDisabled = RGB(120, 120, 120);
constexpr UINT kButtonId = 1012;
constexpr RECT kButtonRect{30, 20, 60, 40}; // 30 x 20, in the parent's client area

// A button attached the way a dialog attaches its members: created as a plain push button, then
// PreSubclassWindow switches it to owner-drawn.
class TestButton : public CLumButton {
public:
    bool Attach(CWnd& parent, const RECT& rect,
                DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON) {
        if (!Create(u"", style, rect, &parent, kButtonId)) {
            return false;
        }
        PreSubclassWindow();
        return true;
    }
};

struct Images {
    std::unique_ptr<Image> normal = SolidImage(20, 12, kNormal);
    std::unique_ptr<Image> hover = SolidImage(20, 12, kHover);
    std::unique_ptr<Image> pressed = SolidImage(20, 12, kPressed);
    std::unique_ptr<Image> disabled = SolidImage(20, 12, kDisabled);
};

class LumButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.Create(120, 60));
        ASSERT_TRUE(button.Attach(parent, kButtonRect));
        parent.buttons.push_back(&button);
        // The stories give the hover timer its ticks (Tick()) where they have one: a tick of its
        // own between two steps would poll the pointer at a moment the story did not choose.
        heldTicks.emplace(button, CLumButton::kHoverTimer);
    }
    void TearDown() override {
        heldTicks.reset();
        button.DestroyWindow();
        parent.DestroyWindow();
    }

    void GiveImages() {
        ASSERT_TRUE(button.SetStateImages(images.normal.get(), images.hover.get(), images.pressed.get(),
                                          images.disabled.get()));
        parent.Invalidate();
        parent.UpdateWindow();
        button.Invalidate();
        button.UpdateWindow();
    }

    // Screen position of a point in the button's client area.
    POINT OnScreen(POINT p) {
        button.ClientToScreen(&p);
        return p;
    }
    void PointerAt(POINT client) {
        const POINT screen = OnScreen(client);
        SetCursorPos(screen.x, screen.y);
    }
    void Send(UINT message, WPARAM flags, POINT at) {
        button.SendMessage(message, flags, MAKEPOINTLPARAM(at.x, at.y));
    }
    void Tick() { button.SendMessage(WM_TIMER, CLumButton::kHoverTimer); }

    // The parent's pixel at a point of the button's client area, as the desktop shows it.
    COLORREF FaceAt(POINT client) {
        const gui_test::Picture shot = Grab(parent);
        return PixelAt(shot, kButtonRect.left + client.x, kButtonRect.top + client.y);
    }
    // The state image on show, identified by its colour at the button's centre.
    COLORREF Face() { return FaceAt({15, 10}); }

    int Clicks() const {
        int n = 0;
        for (const auto& r : parent.received) {
            if (r.message == WM_COMMAND && LOWORD(r.wParam) == kButtonId && HIWORD(r.wParam) == BN_CLICKED) {
                ++n;
            }
        }
        return n;
    }
    std::vector<Received> ControlMoves() const {
        std::vector<Received> moves;
        for (const auto& r : parent.received) {
            if (r.message == WM_MOUSEMOVE && r.wParam == MK_CONTROL) {
                moves.push_back(r);
            }
        }
        return moves;
    }

    PointerEventShield shield;
    SkinnedParent parent;
    TestButton button;
    Images images;
    std::optional<gui_test::TimerHold> heldTicks;
};

} // namespace controls_test
