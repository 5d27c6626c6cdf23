// The skin's number readers (LoadSkinInt, LoadSkinRect, LoadSkinColor) over any string-table
// text. The table is this file's: the input, as UTF-16 units, is the text of every id.
#include "platform/shell/MessageBox.h"
#include "platform/shell/Resources.h"
#include "skin/SkinTable.h"

#include <cstdlib>

namespace {

std::u16string g_text;

} // namespace

std::u16string LoadStringResource(UINT) {
    return g_text;
}

int AfxMessageBox(std::u16string_view, UINT) {
    return 0;
}

int MessageBoxW(CWnd*, std::u16string_view, std::u16string_view, UINT) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_text.assign(size / 2, u'\0');
    for (std::size_t i = 0; i < g_text.size(); ++i)
        g_text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    // An empty text is a missing caption, which ends the program on purpose.
    if (g_text.empty())
        return 0;
    LoadSkinInt(1000);
    LoadSkinColor(1000);
    const RECT fallback{1, 2, 3, 4};
    LoadSkinRect(1000, fallback);
    return 0;
}
