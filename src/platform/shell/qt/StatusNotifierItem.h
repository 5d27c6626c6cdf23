#pragma once

// The tray icon as a status-notifier item on the session bus (org.kde.StatusNotifierItem), with
// its menu exported beside it (com.canonical.dbusmenu), which is how the panels of today's
// desktops show icons: XFCE's, Plasma's, GNOME's AppIndicator extension, and any host on Wayland.
// A host that finds a menu shows it itself, at the icon, in its own style, and never asks the
// program for a popup.
//
// The item registers with the status-notifier watcher whenever there is one: at once when it is
// there, and again each time one appears (a panel that restarts, an extension switched on later).
// Whether a host shows it is known from the watcher and followed from then on.
//
// The menu exported is a QMenu the owner keeps filled: each of its actions is one item (text,
// enabled, a tick, a separator). Before a host shows the menu it says so, and the QMenu's
// aboutToShow is emitted, at once, so the owner can build it afresh; a choice triggers the action.
// Internal to src/platform/shell.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QDBusServiceWatcher;
class QIcon;
class StatusNotifierItemAdaptor;
class DBusMenuAdaptor;

class StatusNotifierItem : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        // A left click (Activate) and a middle click (SecondaryActivate).
        std::function<void()> activate;
        std::function<void()> secondaryActivate;
        // A host that shows no menus asks for one at (x, y), screen coordinates.
        std::function<void(int x, int y)> contextMenu;
        // A host started or stopped showing the item.
        std::function<void(bool shown)> hostChanged;
    };

    // Exports the item and its menu on a connection of its own to the session bus and registers
    // it with the watcher if there is one. Valid() is false without a session bus.
    // The item is registered by its object path; the watcher takes the connection's unique name
    // as its address. It owns no well-known name: GNOME's AppIndicator extension watches such a
    // name and, when the name's appearance reaches it after it has read the item's properties,
    // drops them and shows no menu (seen about one time in three when the extension is enabled
    // after the program); and a host that also searches the bus for items would find one item
    // under two addresses.
    StatusNotifierItem(QMenu* menu, Handlers handlers);
    ~StatusNotifierItem() override;

    bool Valid() const { return m_valid; }
    // A host shows the item now (as far as the watcher tells).
    bool Shown() const { return m_shown; }

    void SetTitle(const QString& title);
    void SetIcon(const QIcon& icon);

    // What the adaptors read and call.
    const QString& Title() const { return m_title; }
    const QIcon& Icon() const;
    QMenu* Menu() const { return m_menu; }
    const Handlers& Callbacks() const { return m_handlers; }
    // The menu's items changed: hosts read the layout again.
    void MenuChanged();

private Q_SLOTS:
    void OnHostRegistered();
    void OnHostUnregistered();

private:
    void RegisterWithWatcher();
    void AskWhetherAHostIsRegistered();
    void SetShown(bool shown);

    QPointer<QMenu> m_menu;
    Handlers m_handlers;
    QString m_connectionName;
    QString m_title;
    std::unique_ptr<QIcon> m_icon;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    StatusNotifierItemAdaptor* m_itemAdaptor = nullptr;
    DBusMenuAdaptor* m_menuAdaptor = nullptr;
    QObject* m_itemObject = nullptr;
    QObject* m_menuObject = nullptr;
    bool m_valid = false;
    bool m_shown = false;
};
