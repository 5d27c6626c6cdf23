#include "ui/tray/CDuzTray.h"

#include "platform/gui/CWnd.h"
#include "resources/ResourceIds.h"
#include "skin/SkinTable.h"

CDuzTray::~CDuzTray() = default;

void CDuzTray::ShowTrayMenu(CWnd& mainWindow, TrayMenuTexts& texts) {
    POINT pointer{};
    GetCursorPos(&pointer);
    // The popup belongs to the main window even while that is hidden; it keeps the keyboard and
    // closes when the user clicks elsewhere.
    mainWindow.SetForegroundWindow();
    LoadMenuResource(static_cast<WORD>(res::kMenuTray));
    auto* popup = dynamic_cast<GxMenu*>(GetSubMenu(0));
    texts.openText = LoadSkinText(res::kStrMenuOpen);
    texts.exitText = LoadSkinText(res::kStrMenuExit);
    SetItemTextByCommand(std::u16string_view(texts.openText), res::kCmdOpen);
    SetItemTextByCommand(std::u16string_view(texts.exitText), res::kCmdExit);
    // The flat look whatever the desktop's colours, except on palette displays; for good.
    FlatStyleDistinctFace = 1;
    FlatStyleSameFace = 1;
    if (popup) {
        popup->SetDefaultCommandId(res::kCmdOpen);
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pointer.x, pointer.y, &mainWindow);
    }
    ReleaseMenu();
}
