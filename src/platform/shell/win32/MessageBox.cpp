/*
 * Shows a message box that always has just an OK button, keeping only the icon bits of the
 * requested type. When QUELLMARK_MESSAGE_BOX_LOG is set, it writes caption, text and type to
 * stderr instead and shows nothing. Both paths return IDOK.
 */
#include "platform/shell/MessageBox.h"

#include "platform/base/win32/WideText.h"
#include "platform/gui/CWnd.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Keeps only the MB_ICON* bits of type.
constexpr UINT kIconMask = 0x00F0;

} // namespace

int MessageBoxW(CWnd* owner, std::u16string_view text, std::u16string_view caption, UINT type) {
    if (std::getenv("QUELLMARK_MESSAGE_BOX_LOG") != nullptr) {
        std::fprintf(stderr, "%s|%s|%u\n", Utf8FromUtf16(caption).c_str(), Utf8FromUtf16(text).c_str(), type);
        std::fflush(stderr);
        return IDOK;
    }
    // One button, OK, whatever the type asks for: the boxes only tell.
    const std::wstring wideText = WideText(text);
    const std::wstring wideCaption = WideText(caption);
    ::MessageBoxW(owner ? owner->GetSafeHwnd() : nullptr, wideText.c_str(), wideCaption.c_str(),
                  (type & kIconMask) | MB_OK);
    return IDOK;
}

int AfxMessageBox(std::u16string_view text, UINT type) {
    return MessageBoxW(nullptr, text, u"Quellmark", type);
}
