/*
 * Runs nested message loops over GetMessage, sending keyboard and mouse input through the focus
 * mark and the PreTranslateMessage chain, and everything else straight to dispatch. A quit message
 * ends the innermost loop, records its code for LastQuitCode and is posted again so the enclosing
 * loops end too.
 */
#include "platform/gui/win32/MessageLoop.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/win32/FocusMark.h"

namespace {

int g_quitCode = 0;
int g_depth = 0;

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

} // namespace

// done is read by reference each turn, so a handler that sets it ends the loop after that message.
bool RunMessageLoop(const bool& done) {
    ++g_depth;
    bool quit = false;
    while (!done) {
        MSG msg;
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            g_quitCode = static_cast<int>(msg.wParam);
            quit = true;
            // The loops around this one end too.
            if (g_depth > 1) {
                ::PostQuitMessage(g_quitCode);
            }
            break;
        }
        if (got == -1) {
            break;
        }
        DispatchLoopMessage(msg);
    }
    --g_depth;
    // False only when a quit ended the loop.
    return !quit;
}

void DispatchLoopMessage(MSG& msg) {
    if (IsInput(msg.message)) {
        NoteFocusMarkInput(msg);
        DispatchInputMessage(&msg);
    } else {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

int LastQuitCode() {
    return g_quitCode;
}
