// The yardstick of the Windows start-up and memory measurements: a bare Win32 dialog, made from a
// template in memory, of the main window's size (665 x 520 pixels), centred on the work area,
// titled "Bare Dialog", with nothing in it. It idles until it is closed.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        RECT area{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        const int width = 665;
        const int height = 520;
        SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - width) / 2,
                     area.top + (area.bottom - area.top - height) / 2, width, height, SWP_NOZORDER);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
        }
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// A DLGTEMPLATE with no controls, no menu, the default class and the title, WORD-aligned.
std::vector<WORD> Template() {
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
    header->style = WS_POPUP | WS_VISIBLE | WS_SYSMENU;
    header->cdit = 0;
    header->cx = 100;
    header->cy = 100;
    words.push_back(0); // no menu
    words.push_back(0); // the default dialog class
    for (const wchar_t* c = L"Bare Dialog"; *c; ++c) {
        words.push_back(static_cast<WORD>(*c));
    }
    words.push_back(0);
    return words;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    std::vector<WORD> dialog = Template();
    return static_cast<int>(DialogBoxIndirectParamW(instance, reinterpret_cast<DLGTEMPLATE*>(dialog.data()),
                                                    nullptr, DialogProc, 0));
}
