#pragma once

// Opens a menu as a tracked popup (no owner, TPM_RETURNCMD), presses keys in it and keeps a
// picture of the popup before the first key and after each one.

#include "GuiTestSupport.h"
#include "platform/menu/CMenu.h"

#include <vector>

struct PopupCapture {
    std::vector<gui_test::Picture> shots;
    std::vector<RECT> itemRects;
    UINT command = 0;
};

// keys: VK_DOWN, VK_UP, VK_HOME, VK_END, VK_RETURN, VK_ESCAPE.
inline PopupCapture TrackAndCapture(CMenu& menu, const std::vector<UINT>& keys) {
    PopupCapture capture;
    gui_test::WithOpenPopup(
        [&capture, &menu] {
            capture.command = static_cast<UINT>(
                menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, 100, 100, nullptr));
        },
        [&capture, &keys](gui_test::OpenPopup& popup) {
            capture.itemRects = popup.ItemRects();
            capture.shots.push_back(popup.Shot());
            for (const UINT key : keys) {
                popup.PressKey(key);
                if (popup.IsOpen()) {
                    capture.shots.push_back(popup.Shot());
                }
            }
        });
    return capture;
}

inline COLORREF PixelAt(const gui_test::Picture& picture, int x, int y) {
    return picture.At(x, y);
}
