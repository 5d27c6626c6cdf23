/*
 * Runs the program through the most recently constructed application object: the constructor
 * stores it where AfxWinMain finds it. Run names the program after its executable when no name was
 * given, sets up COM on the thread, and calls InitInstance; if that succeeds, it loops over
 * messages until a quit. ExitInstance then supplies the exit code, by default the last quit code,
 * before the program's open top-level windows are destroyed and COM is released.
 */
#include "platform/gui/CWinApp.h"

#include "platform/base/win32/WideText.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/win32/MessageLoop.h"
#include "platform/gui/win32/WindowData.h"

#include <objbase.h>
#include <vector>

namespace {

CWinApp* g_app = nullptr;

} // namespace

CWinApp::CWinApp(std::u16string_view appName) : m_pszAppName(appName) {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) {
        g_app = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return LastQuitCode();
}

std::string CWinApp::NoDisplayMessage() const {
    return Utf8FromUtf16(m_pszAppName) + ": no display could be opened";
}

int CWinApp::Run(int argc, char** argv) {
    (void)argv;
    m_argc = argc;
    if (m_pszAppName.empty()) {
        wchar_t path[MAX_PATH] = {};
        DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::u16string name(reinterpret_cast<const char16_t*>(path), length);
        // Example: C:\apps\tool.exe gives tool.exe, then tool.
        name = name.substr(name.find_last_of(u"\\/") + 1);
        m_pszAppName = name.substr(0, name.rfind(u'.'));
    }
    // Screen readers get the windows' own accessible objects through COM (WM_GETOBJECT).
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (InitInstance()) {
        // Never set, so the loop ends only on a quit or a GetMessage failure.
        bool never = false;
        RunMessageLoop(never);
    }
    int exitCode = ExitInstance();
    // The program's windows still open go before the objects they belong to.
    for (HWND handle : EnumTopLevelWindows()) {
        if (WindowData* data = WindowData::Lookup(handle)) {
            data->owner->DestroyWindow();
        }
    }
    m_pMainWnd = nullptr;
    if (SUCCEEDED(com)) {
        ::CoUninitialize();
    }
    return exitCode;
}

int AfxWinMain(int argc, char** argv) {
    return g_app ? g_app->Run(argc, argv) : 1;
}
