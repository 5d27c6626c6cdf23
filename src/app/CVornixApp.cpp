#include "app/CVornixApp.h"

#include "app/ProcessObjects.h"
#include "platform/gui/CWnd.h"
#include "platform/shell/TerminationSignals.h"
#include "resources/ResourceIds.h"
#include "skin/ImageStore.h"
#include "ui/main_window/CMainFrame.h"
#include "ui/main_window/InstanceMarker.h"

namespace {

int g_imageStartups = 0;
int g_imageShutdowns = 0;
bool g_imagesStarted = false;

// The pictures are decoded by the platform layer with no library state of its own to start, so
// starting and stopping the image subsystem only keeps its bookkeeping: once each per run.
void StartImages() {
    g_imagesStarted = true;
    ++g_imageStartups;
}

void ShutDownImages() {
    if (!g_imagesStarted)
        return;
    g_imagesStarted = false;
    ++g_imageShutdowns;
}

} // namespace

CVornixApp::CVornixApp() : CWinAppEx(TRUE) {}

CVornixApp::~CVornixApp() = default;

BOOL CVornixApp::InitInstance() {
    ProcessObjects& objects = TheProcessObjects();
    if (!objects.Instance.Claim()) {
        // A second copy: the first one shows its window, if it has one yet; this one ends.
        objects.Instance.RequestRaise();
        return FALSE;
    }

    CWinAppEx::InitInstance();
    m_signals = std::make_unique<TerminationSignals>([this](int) { OnTerminationSignal(); });
    StartImages();
    InitImageStore();

    CMainFrame mainFrame(objects.MakeScanContext(),
                         [&objects] { objects.Instance.Listen([] { RaiseMarkedWindow(); }); });
    // The probes went out before the toolkit started, or go out now: their reply wait then covers
    // the window's set-up (fonts, pictures, controls), and the window still appears only once the
    // pass has ended.
    if (objects.HeadStart.IsStarted())
        mainFrame.TakeOverFirstPass([&objects] { return objects.HeadStart.Finish(); });
    else
        mainFrame.StartFirstPass();
    m_pMainWnd = &mainFrame;
    mainFrame.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

int CVornixApp::ExitInstance() {
    m_signals.reset();
    // The socket file goes now, not when the process's objects do: nothing can be raised any more.
    TheProcessObjects().Instance.Close();
    ShutDownImages();
    return CWinAppEx::ExitInstance();
}

std::string CVornixApp::NoDisplayMessage() const {
    return "quellmark: no desktop display could be opened (is DISPLAY or WAYLAND_DISPLAY set?); "
           "quellmark-scan finds the devices without one";
}

void CVornixApp::OnTerminationSignal() {
    // The Exit command: the scan worker stopped, the adapter table released, the loop ended; the
    // window's destruction then removes the tray icon.
    if (m_pMainWnd && m_pMainWnd->PostMessage(WM_COMMAND, res::kCmdExit, 0))
        return;
    PostQuitMessage(0);
}

int CVornixApp::ImageStartups() {
    return g_imageStartups;
}
int CVornixApp::ImageShutdowns() {
    return g_imageShutdowns;
}

void CVornixApp::RaiseMarkedWindow() {
    CWnd* window = CWnd::FromHandle(FindTopLevelWindowWithProp(kInstanceMarker));
    if (!window || !window->IsWindow())
        return;
    if (window->IsIconic())
        window->ShowWindow(SW_RESTORE);
    if (!window->IsWindowVisible())
        window->ShowWindow(SW_SHOW);
    window->SetForegroundWindow();
    window->SetActiveWindow();
    if (CWnd* popup = window->GetLastActivePopup())
        popup->SetActiveWindow();
}
