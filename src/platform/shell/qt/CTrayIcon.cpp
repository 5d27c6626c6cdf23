#include "platform/shell/CTrayIcon.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/qt/GuiHandles.h"
#include "platform/gui/Icon.h"
#include "platform/menu/qt/TrackedMenuCapture.h"
#include "platform/shell/qt/StatusNotifierItem.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

namespace {

constexpr int kProgramIconId = 128;

using IconKey = std::pair<HWND, UINT>;

std::map<IconKey, std::unique_ptr<CTrayIcon>>& Icons() {
    static std::map<IconKey, std::unique_ptr<CTrayIcon>> icons;
    return icons;
}

// Icons still shown when the application object goes (a window that never got its destroy
// message) must go before it: a status icon cannot outlive it.
void RemoveAllIcons() {
    Icons().clear();
}

// The text up to its terminator, never past the field.
std::u16string TipOf(const NOTIFYICONDATAW& data) {
    const char16_t* begin = data.szTip;
    const char16_t* end = std::find(begin, begin + NOTIFYICON_TIP_CAPACITY, u'\0');
    return std::u16string(begin, end);
}

QIcon ProgramIcon() {
    return IconOf(LoadIconResource(kProgramIconId));
}

std::optional<bool>& HostMenuOverride() {
    static std::optional<bool> hostShowsMenu;
    return hostShowsMenu;
}

bool IsWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The desktops that have panels: Qt's offscreen platform (the tests') has none.
bool MayHaveStatusNotifierHost() {
    return IsWayland() || QGuiApplication::platformName() == QLatin1String("xcb");
}

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Items whose kinds line up are changed in place, so that the host's handles on them stay good.
bool SameShape(const QList<QAction*>& actions, const std::vector<TrackedMenuItem>& items) {
    if (static_cast<std::size_t>(actions.size()) != items.size()) {
        return false;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (actions[static_cast<qsizetype>(i)]->isSeparator() != items[i].separator) {
            return false;
        }
    }
    return true;
}

void Describe(QAction& action, const TrackedMenuItem& item) {
    action.setSeparator(item.separator);
    if (item.separator) {
        return;
    }
    action.setText(ToQString(item.text));
    action.setData(item.command);
    action.setEnabled(item.enabled);
    action.setCheckable(item.checked);
    action.setChecked(item.checked);
    // Hosts show menus in their own style; the default item's weight goes along where one can.
    QFont font = action.font();
    font.setBold(item.bold);
    action.setFont(font);
}

QIcon IconFor(HICON handle) {
    const QIcon icon = IconOf(handle);
    if (!icon.isNull()) {
        return icon;
    }
    // Without a usable handle the program's own icon stands in: a blank tray slot cannot be found.
    return ProgramIcon();
}

} // namespace

CTrayIcon::CTrayIcon(const NOTIFYICONDATAW& data)
    : m_hWnd(data.hWnd), m_id(data.uID), m_picture(std::make_unique<QIcon>(ProgramIcon())) {
    Modify(data);
    const bool hostMenu = HostMenuOverride().value_or(MayHaveStatusNotifierHost());
    if (hostMenu) {
        m_hostMenu = std::make_unique<QMenu>();
        QObject::connect(m_hostMenu.get(), &QMenu::aboutToShow, m_hostMenu.get(), [this] { FillHostMenu(); });
    }
    if (hostMenu && MayHaveStatusNotifierHost()) {
        StatusNotifierItem::Handlers handlers;
        handlers.activate = [this] { Notify(WM_LBUTTONUP); };
        handlers.secondaryActivate = [this] { Notify(WM_MBUTTONUP); };
        handlers.contextMenu = [this](int x, int y) { NotifyAt(WM_RBUTTONUP, POINT{x, y}); };
        handlers.hostChanged = [this](bool) { UpdateDesktopIcon(); };
        m_item = std::make_unique<StatusNotifierItem>(m_hostMenu.get(), std::move(handlers));
        if (m_item->Valid()) {
            m_item->SetTitle(ToQString(m_tip));
            m_item->SetIcon(*m_picture);
        } else {
            m_item.reset();
        }
    }
    if (m_hostMenu) {
        QTimer::singleShot(0, m_hostMenu.get(), [this] { FillHostMenu(); });
    }
    UpdateDesktopIcon();
}

CTrayIcon::~CTrayIcon() {
    if (m_icon) {
        m_icon->hide();
    }
    // The item goes before the menu it exports.
    m_item.reset();
}

// Qt's status icon is the XEmbed one here: it is made only while no status-notifier host shows
// the item (Qt would otherwise register a second item of its own). On Wayland there is no XEmbed.
void CTrayIcon::UpdateDesktopIcon() {
    const bool wanted = !IsWayland() && !ShownByStatusNotifierHost();
    if (!wanted) {
        if (m_icon) {
            m_icon->hide();
            m_icon.reset();
        }
        return;
    }
    if (m_icon) {
        return;
    }
    m_icon = std::make_unique<QSystemTrayIcon>();
    QObject::connect(
        m_icon.get(), &QSystemTrayIcon::activated,
        [this](QSystemTrayIcon::ActivationReason reason) { OnActivated(static_cast<int>(reason)); });
    m_icon->setIcon(*m_picture);
    m_icon->setToolTip(ToQString(m_tip));
    m_icon->show();
}

bool CTrayIcon::ShownByStatusNotifierHost() const {
    return m_item && m_item->Shown();
}

void CTrayIcon::Modify(const NOTIFYICONDATAW& data) {
    if ((data.uFlags & NIF_MESSAGE) != 0) {
        m_callbackMessage = data.uCallbackMessage;
    }
    if ((data.uFlags & NIF_ICON) != 0) {
        *m_picture = IconFor(data.hIcon);
        if (m_icon) {
            m_icon->setIcon(*m_picture);
        }
        if (m_item) {
            m_item->SetIcon(*m_picture);
        }
    }
    if ((data.uFlags & NIF_TIP) != 0) {
        m_tip = TipOf(data);
        if (m_icon) {
            m_icon->setToolTip(ToQString(m_tip));
        }
        if (m_item) {
            m_item->SetTitle(ToQString(m_tip));
        }
    }
}

std::u16string_view CTrayIcon::ToolTipForTesting() const {
    return m_tip;
}

void CTrayIcon::ActivateForTesting(int reason) {
    OnActivated(reason);
}

void CTrayIcon::SetHostMenuForTesting(bool hostShowsMenu) {
    HostMenuOverride() = hostShowsMenu;
}

// Sent, not posted: the host waits for the items while the program builds its popup.
void CTrayIcon::FillHostMenu() {
    if (m_callbackMessage == 0 || !::IsWindow(m_hWnd)) {
        return;
    }
    const IconKey key{m_hWnd, m_id};
    const std::optional<TrackedMenu> menu = CaptureTrackedMenu(
        [this] { ::SendMessage(m_hWnd, m_callbackMessage, m_id, static_cast<LPARAM>(WM_RBUTTONUP)); });
    // The window's handling may have removed this very icon.
    const auto it = Icons().find(key);
    if (it == Icons().end() || it->second.get() != this || !menu) {
        return;
    }
    ShowInHostMenu(*menu);
}

void CTrayIcon::ShowInHostMenu(const TrackedMenu& menu) {
    m_hostMenuOwner = menu.owner;
    if (!SameShape(m_hostMenu->actions(), menu.items)) {
        m_hostMenu->clear();
        for (std::size_t i = 0; i < menu.items.size(); ++i) {
            auto* action = new QAction(m_hostMenu.get());
            QObject::connect(action, &QAction::triggered, m_hostMenu.get(),
                             [this, action] { PostMenuCommand(m_hostMenuOwner, action->data().toUInt()); });
            m_hostMenu->addAction(action);
        }
    }
    const QList<QAction*> actions = m_hostMenu->actions();
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        Describe(*actions[static_cast<qsizetype>(i)], menu.items[i]);
    }
    if (m_item) {
        m_item->MenuChanged();
    }
}

void CTrayIcon::OnActivated(int reason) {
    switch (static_cast<QSystemTrayIcon::ActivationReason>(reason)) {
    case QSystemTrayIcon::Trigger:
        Notify(WM_LBUTTONUP);
        break;
    case QSystemTrayIcon::DoubleClick:
        // The desktop reports a double click as a second press; the program hears both releases.
        Notify(WM_LBUTTONDBLCLK);
        Notify(WM_LBUTTONUP);
        break;
    case QSystemTrayIcon::Context:
        Notify(WM_RBUTTONUP);
        break;
    case QSystemTrayIcon::MiddleClick:
        Notify(WM_MBUTTONUP);
        break;
    default:
        break;
    }
}

// Posted, not sent: the click is handled from the window's queue, after the tray's own event,
// so a popup opened by the handler does not run inside the tray's mouse handling.
void CTrayIcon::Notify(UINT mouseMessage) const {
    if (m_callbackMessage == 0 || !::IsWindow(m_hWnd)) {
        return;
    }
    ::PostMessage(m_hWnd, m_callbackMessage, m_id, static_cast<LPARAM>(mouseMessage));
}

// A click the host reported with its position, as the host's ContextMenu does: the window hears
// it from the event loop, as a posted click, and while it handles it the pointer reads as being
// where the host says, so that the popup it opens opens there (kept on the screen).
void CTrayIcon::NotifyAt(UINT mouseMessage, POINT at) const {
    QTimer::singleShot(0, m_hostMenu.get(), [this, mouseMessage, at] {
        if (m_callbackMessage == 0 || !::IsWindow(m_hWnd)) {
            return;
        }
        const DesktopReportedClick click(at);
        ::SendMessage(m_hWnd, m_callbackMessage, m_id, static_cast<LPARAM>(mouseMessage));
    });
}

BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW* data) {
    if (!data) {
        return FALSE;
    }
    auto& icons = Icons();
    const IconKey key{data->hWnd, data->uID};
    const auto it = icons.find(key);
    switch (message) {
    case NIM_ADD:
        if (it != icons.end()) {
            return FALSE;
        }
        static const bool cleanupRegistered = [] {
            qAddPostRoutine(RemoveAllIcons);
            return true;
        }();
        (void)cleanupRegistered;
        icons.emplace(key, std::make_unique<CTrayIcon>(*data));
        if (IsNotificationAreaAvailable()) {
            return TRUE;
        }
        static const bool told = [] {
            std::fprintf(stderr,
                         "%s: the desktop shows no notification area (system tray); the minimise button "
                         "minimises the window instead of hiding it\n",
                         program_invocation_short_name);
            return true;
        }();
        (void)told;
        return FALSE;
    case NIM_MODIFY:
        if (it == icons.end()) {
            return FALSE;
        }
        it->second->Modify(*data);
        return TRUE;
    case NIM_DELETE:
        if (it == icons.end()) {
            return FALSE;
        }
        icons.erase(it);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL IsNotificationAreaAvailable() {
    for (const auto& [key, icon] : Icons()) {
        if (icon->ShownByStatusNotifierHost()) {
            return TRUE;
        }
    }
    // Qt's answer on Wayland would be about a status-notifier host at its first question only.
    if (IsWayland()) {
        return FALSE;
    }
    return QSystemTrayIcon::isSystemTrayAvailable() ? TRUE : FALSE;
}

CTrayIcon* FindTrayIconForTesting(HWND hWnd, UINT id) {
    auto& icons = Icons();
    const auto it = icons.find(IconKey{hWnd, id});
    return it == icons.end() ? nullptr : it->second.get();
}
