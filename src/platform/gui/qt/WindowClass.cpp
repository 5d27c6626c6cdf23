/*
 * Maps a window class name to the object that gives such windows their behaviour, and to the CWnd
 * subclass that stands for such a window before a member attaches. Both compare names without
 * regard to ASCII case; unknown names get a plain behaviour and a plain CWnd. A dialog name gets
 * DialogClass behaviour but still a plain CWnd as its default owner.
 */
#include "platform/gui/qt/WindowClass.h"

#include "platform/gui/qt/ButtonClass.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CScrollBar.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/qt/DialogClass.h"
#include "platform/gui/qt/ScrollBarClass.h"
#include "platform/gui/qt/StaticClass.h"

namespace {

// A window without class behaviour: the generic default processing only.
class PlainClass : public WindowClass {
public:
    // Returning false sends every message on to the generic processing.
    bool DefProc(CWnd&, UINT, WPARAM, LPARAM, LRESULT*) override { return false; }
};

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII A to Z fold, by adding 32: "Button" and "BUTTON" match; other characters must
        // be identical.
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] + 32) : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? static_cast<char16_t>(b[i] + 32) : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<WindowClass> MakeWindowClass(std::u16string_view className) {
    if (SameName(className, kWindowClassButton)) {
        return std::make_unique<ButtonClass>();
    }
    if (SameName(className, kWindowClassStatic)) {
        return std::make_unique<StaticClass>();
    }
    if (SameName(className, kWindowClassScrollBar)) {
        return std::make_unique<ScrollBarClass>();
    }
    if (SameName(className, kWindowClassDialog)) {
        return std::make_unique<DialogClass>();
    }
    return std::make_unique<PlainClass>();
}

std::unique_ptr<CWnd> MakeDefaultOwner(std::u16string_view className) {
    if (SameName(className, kWindowClassButton)) {
        return std::make_unique<CButton>();
    }
    if (SameName(className, kWindowClassStatic)) {
        return std::make_unique<CStatic>();
    }
    if (SameName(className, kWindowClassScrollBar)) {
        return std::make_unique<CScrollBar>();
    }
    // The dialog name also ends here: there is no dialog-specific default owner.
    return std::make_unique<CWnd>();
}
