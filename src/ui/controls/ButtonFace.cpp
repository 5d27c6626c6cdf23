/*
 * Pure functions that compute the image button's face from plain input structs: ChooseImage picks
 * one of four state images, PlaceImage and PlaceText give top-left corners, and ChooseTextColour
 * picks the caption colour. They hold no state, so the caller copies its current state and
 * previous state into each struct before every redraw.
 */
#include "ui/controls/ButtonFace.h"

namespace ButtonFace {

// A disabled button shows the disabled image in every mode, so this check runs before any mode is
// looked at.
StateImage ChooseImage(const ImageChoiceInput& in) {
    if (!in.enabled) {
        return StateImage::Disabled;
    }
    if (in.drawMode == Latching) {
        if (in.clickedLatch) {
            return StateImage::Pressed;
        }
        return in.state == Hover ? StateImage::Hover : StateImage::Normal;
    }
    if (in.drawMode == OwnerSelected) {
        switch (in.imageSelector) {
        case 1:
            return StateImage::Hover;
        case 2:
            return StateImage::Pressed;
        default:
            return StateImage::Normal;
        }
    }
    switch (in.state) {
    case Hover:
        // The previous state keeps a press visible: Normal after Pressed (dragged out while held)
        // still shows the pressed image.
        return in.previousState == Pressed ? StateImage::Pressed : StateImage::Hover;
    case Normal:
        return in.previousState == Pressed ? StateImage::Pressed : StateImage::Normal;
    case Released:
        // Released right after Normal means the release came after leaving the button, so the
        // normal face returns instead of hover.
        return in.previousState == Normal ? StateImage::Normal : StateImage::Hover;
    case Pressed:
        return in.previousState == Normal ? StateImage::Normal : StateImage::Pressed;
    default:
        return StateImage::Normal;
    }
}

bool LooksPressed(int state, int previousState) {
    return state == Pressed || (state == Normal && previousState == Pressed);
}

std::optional<POINT> PlaceImage(const ImagePlacementInput& in) {
    POINT at{};
    switch (in.drawMode) {
    case ImageOnly:
    case Latching:
    case OwnerSelected:
        // Integer centring, e.g. client 100 wide and image 40 gives x = 30; a larger image gives a
        // negative offset.
        at = {(in.client.cx - in.image.cx) / 2, (in.client.cy - in.image.cy) / 2};
        break;
    case ImageAndText:
        if (in.textEmpty) {
            return std::nullopt;
        }
        // Placements other than 1 lay out like 0, as the caption's placement does, so that image
        // and caption never overlap.
        if (in.textPlacement == 1) {
            at = {(in.client.cx - in.image.cx) / 2, 1};
        } else {
            at = {1, (in.client.cy - in.image.cy) / 2};
        }
        break;
    default:
        return std::nullopt;
    }
    // The one-pixel shift also covers Normal after Pressed, matching the image choice above.
    if (LooksPressed(in.state, in.previousState)) {
        ++at.x;
        ++at.y;
    }
    return at;
}

bool ModeDrawsText(int drawMode) {
    return drawMode == TextOnly || drawMode == ImageAndText;
}

std::optional<POINT> PlaceText(const TextPlacementInput& in) {
    const SIZE& c = in.client;
    const SIZE& t = in.textExtent;
    POINT at{};
    if (in.drawMode == TextOnly) {
        at.y = (c.cy - t.cy) / 2;
        if (in.alignment == 1) {
            at.x = (c.cx - t.cx) / 2;
        } else if (in.alignment == 2) {
            at.x = c.cx - t.cx - 1;
        } else {
            at.x = 1;
        }
    } else if (in.drawMode == ImageAndText) {
        if (in.textPlacement == 1) {
            // The text sits half the image's height below centre, e.g. client 60, image 20, text
            // 16: y = (20 + 60 - 16) / 2 = 32.
            at = {(c.cx - t.cx) / 2, (in.normalImage.cy + c.cy - t.cy) / 2};
        } else {
            at = {(in.normalImage.cx + c.cx - t.cx) / 2, (c.cy - t.cy) / 2};
        }
    } else {
        return std::nullopt;
    }
    // Unlike the image, the caption shifts only while the state is exactly Pressed.
    if (in.enabled && in.state == Pressed) {
        ++at.x;
        ++at.y;
    }
    return at;
}

COLORREF ChooseTextColour(bool enabled, int state, const TextColours& colours) {
    if (!enabled) {
        return colours.normal;
    }
    switch (state) {
    case Hover:
    case Pressed:
        return colours.hover;
    case Normal:
    case Released:
        return colours.normal;
    default:
        // An unknown state keeps whatever colour the caption last had.
        return colours.current;
    }
}

} // namespace ButtonFace
