#include "platform/gui/CWinApp.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/qt/MessageDispatcher.h"
#include "platform/gui/qt/StartupToken.h"
#include "platform/gui/qt/WindowData.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

CWinApp* g_app = nullptr;

// While the Qt application is being made: a fatal message means no display could be opened (no
// platform plugin would start). The toolkit would abort with advice about reinstalling; the user
// gets one line and exit code 1 instead. Other messages are held back and passed on once the
// application stands, so a failed start says nothing but that line.
std::string g_noDisplayMessage;
QtMessageHandler g_previousHandler = nullptr;
struct HeldMessage {
    QtMsgType type;
    QString text;
};
std::vector<HeldMessage> g_heldMessages;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", g_noDisplayMessage.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    g_heldMessages.push_back({type, text});
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv, std::string noDisplayMessage) {
    g_noDisplayMessage = std::move(noDisplayMessage);
    g_previousHandler = qInstallMessageHandler(StartupMessageHandler);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    for (const HeldMessage& held : g_heldMessages) {
        switch (held.type) {
        case QtDebugMsg:
            qDebug().noquote() << held.text;
            break;
        case QtInfoMsg:
            qInfo().noquote() << held.text;
            break;
        default:
            qWarning().noquote() << held.text;
            break;
        }
    }
    g_heldMessages.clear();
    return app;
}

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
    MessageDispatcher* dispatcher = MessageDispatcher::Instance();
    return dispatcher ? dispatcher->QuitCode() : 0;
}

std::string CWinApp::NoDisplayMessage() const {
    return QString::fromStdU16String(m_pszAppName).toStdString() + ": no display could be opened";
}

int CWinApp::Run(int argc, char** argv) {
    m_argc = argc;
    std::unique_ptr<QApplication> app;
    if (!QApplication::instance()) {
        AdoptStartupIdAsActivationToken();
        app = MakeApplication(m_argc, argv, NoDisplayMessage());
        const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
        DropUnusedStartupToken(wayland);
        if (wayland) {
            KeepActivationRequestsExplicit();
        }
    }
    if (m_pszAppName.empty()) {
        m_pszAppName = QCoreApplication::applicationName().toStdU16String();
    } else {
        QCoreApplication::setApplicationName(QString::fromStdU16String(m_pszAppName));
    }
    // The program ends when its modal run ends, not when Qt sees its last window close (a message
    // box closed while the main window waits hidden in the tray would otherwise end it).
    QApplication::setQuitOnLastWindowClosed(false);
    MessageDispatcher* dispatcher = MessageDispatcher::EnsureCreated();
    if (InitInstance()) {
        dispatcher->RunApplicationLoop();
    }
    int exitCode = ExitInstance();
    // Windows still open belong to the Qt application: they go before it does.
    for (HWND handle : EnumTopLevelWindows()) {
        if (CWnd* wnd = CWnd::FromHandle(handle)) {
            wnd->DestroyWindow();
        }
    }
    m_pMainWnd = nullptr;
    app.reset();
    return exitCode;
}

int AfxWinMain(int argc, char** argv) {
    return g_app ? g_app->Run(argc, argv) : 1;
}
