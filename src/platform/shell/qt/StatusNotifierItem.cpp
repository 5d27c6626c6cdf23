/*
 * Publishes a tray item over the session D-Bus as two objects, an item and its menu, each served
 * by an adaptor that reads the owning StatusNotifierItem's title, icon, menu and handlers. The
 * constructor opens a private bus connection, registers both objects and then registers with the
 * watcher synchronously, so whether a host shows the item is known before it returns. After that,
 * watcher owner changes and host registration signals update that state asynchronously, and
 * hostChanged reports only real changes. The menu adaptor numbers the QMenu's actions 1..n in
 * order, uses 0 for the root, and raises a layout revision only when what hosts display has
 * changed.
 */
#include "platform/shell/qt/StatusNotifierItem.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QtEndian>
#include <atomic>
#include <cstdlib>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");
// A watcher that does not answer within this time counts as absent: the program must not hang on it.
constexpr int kCallTimeoutMs = 1000;

} // namespace

// Whether the watcher says a host shows items (a short synchronous question; false without one).
static bool IsStatusNotifierHostRegistered(const QDBusConnection& bus, int timeoutMs);

// --- the wire types ---------------------------------------------------------------------------

// One picture of the icon: width, height, ARGB32 pixels in network byte order.
struct SniPixmap {
    // Sizes are in pixels; pixels holds width*height*4 bytes.
    int width = 0;
    int height = 0;
    QByteArray pixels;
};
using SniPixmapList = QList<SniPixmap>;

// Icon name, pictures, title and body of the tool tip; this code fills only the title.
struct SniToolTip {
    QString iconName;
    SniPixmapList pixmaps;
    QString title;
    QString text;
};

// A menu item with its children (only the root has any here).
struct DBusMenuLayoutItem {
    // Id 0 is the root. Ids 1..n index the menu's actions, so an id is only valid while the action
    // list keeps its order.
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemList = QList<DBusMenuItem>;

struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    // Never empty: QtDBus works out the signature from a default value, and an empty variant has none.
    QDBusVariant data{QVariant(0)};
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

// Lets QVariant carry these structs, which QtDBus needs both for property values and for the
// variant-wrapped layout children.
Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)
Q_DECLARE_METATYPE(DBusMenuLayoutItem)
Q_DECLARE_METATYPE(DBusMenuItem)
Q_DECLARE_METATYPE(DBusMenuEvent)

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.pixels;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip) {
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip) {
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    // Children go out as an array of variants, each wrapping one layout item, so beginArray is
    // given the variant type instead of the struct type.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children) {
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    // Reads variants until the array ends and unwraps each one into a layout item with qdbus_cast.
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        item.children.append(qdbus_cast<DBusMenuLayoutItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

namespace {

void RegisterWireTypes() {
    // The static's initializer runs only on the first call, so later items skip the registration.
    static const bool registered = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmapList>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItemList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        // QtDBus finds a method's parameter types by the names written in it.
        qRegisterMetaType<SniPixmapList>("SniPixmapList");
        qRegisterMetaType<DBusMenuItemList>("DBusMenuItemList");
        qRegisterMetaType<DBusMenuEventList>("DBusMenuEventList");
        return true;
    }();
    (void)registered;
}

// Renders the icon at six square sizes at scale 1.0 and skips any size that yields no image. A
// null icon gives an empty list, which tells hosts there is no picture.
SniPixmapList PixmapsOf(const QIcon& icon) {
    SniPixmapList pixmaps;
    if (icon.isNull()) {
        return pixmaps;
    }
    for (int size : {16, 22, 24, 32, 48, 64}) {
        // ARGB32 stores each pixel as one host-order 32-bit value, which is swapped to big endian
        // below. On a little-endian machine the bytes 30 20 10 FF of pixel 0xFF102030 go out as FF
        // 10 20 30, that is A R G B.
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            continue;
        }
        SniPixmap pixmap{image.width(), image.height(), {}};
        // Four bytes per pixel, so 22x22 gives 1936 bytes. The width is widened to qsizetype
        // before multiplying.
        pixmap.pixels.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.pixels.data());
        // Copies each scan line separately, taking width values from it, so any padding after a
        // line is not copied.
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                *out++ = qToBigEndian(line[x]);
            }
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

// The menu's mnemonic mark is '&' ("&&" a plain '&'); the exported one is '_' ("__" a plain '_').
QString ExportedLabel(const QString& text) {
    QString label;
    // Example: "Save && &Quit_now" becomes "Save & _Quit__now". The "&&" pair becomes one '&' and
    // the index skips its second character, "&Q" becomes "_Q", and the plain '_' is doubled.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                label += u'&';
                ++i;
            } else {
                label += u'_';
            }
        } else if (c == u'_') {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

} // namespace

// --- org.kde.StatusNotifierItem ----------------------------------------------------------------

class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconThemePath READ Empty)
    Q_PROPERTY(QDBusObjectPath Menu READ Menu)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QString IconName READ Empty)
    Q_PROPERTY(SniPixmapList IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ Empty)
    Q_PROPERTY(SniPixmapList OverlayIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionIconName READ Empty)
    Q_PROPERTY(SniPixmapList AttentionIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ Empty)
    Q_PROPERTY(SniToolTip ToolTip READ ToolTip)

public:
    // item owns object through Qt parenting, so it outlives this adaptor.
    explicit StatusNotifierItemAdaptor(QObject* object, StatusNotifierItem* item)
        : QDBusAbstractAdaptor(object), m_item(item) {}

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const { return QCoreApplication::applicationName(); }
    QString Title() const { return m_item->Title(); }
    QString Status() const { return QStringLiteral("Active"); }
    // Zero names no window.
    int WindowId() const { return 0; }
    // Answers every name-based icon property with nothing, so hosts use the pixmaps.
    QString Empty() const { return {}; }
    QDBusObjectPath Menu() const { return QDBusObjectPath(kMenuPath); }
    bool ItemIsMenu() const { return false; }
    // Renders the pictures again on every read, from the current icon.
    SniPixmapList IconPixmap() const { return PixmapsOf(m_item->Icon()); }
    SniPixmapList NoPixmaps() const { return {}; }
    // The tool tip holds the title alone, with no icon or body text.
    SniToolTip ToolTip() const { return SniToolTip{{}, {}, m_item->Title(), {}}; }

public Q_SLOTS:
    // Ignores the click position and does nothing when no handler is set.
    void Activate(int /*x*/, int /*y*/) {
        if (m_item->Callbacks().activate) {
            m_item->Callbacks().activate();
        }
    }
    void SecondaryActivate(int /*x*/, int /*y*/) {
        if (m_item->Callbacks().secondaryActivate) {
            m_item->Callbacks().secondaryActivate();
        }
    }
    // Passes the host's position on, so the handler can place its own menu.
    void ContextMenu(int x, int y) {
        if (m_item->Callbacks().contextMenu) {
            m_item->Callbacks().contextMenu(x, y);
        }
    }
    // Accepts scrolling and ignores it.
    void Scroll(int /*delta*/, const QString& /*orientation*/) {}
    // A host that hands out activation tokens gives one before it activates the item: the window
    // it brings forward may take the focus with it (the toolkit reads it from the environment).
    void ProvideXdgActivationToken(const QString& token) {
        // Ignores empty tokens and tokens of 256 characters or more. An overwrite flag of 1
        // replaces any earlier token.
        if (!token.isEmpty() && token.size() < 256) {
            ::setenv("XDG_ACTIVATION_TOKEN", token.toUtf8().constData(), 1);
        }
    }

Q_SIGNALS:
    // Hosts re-read the matching property when they get these signals; SetTitle and SetIcon emit
    // them.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    // Not owned.
    StatusNotifierItem* m_item;
};

// --- com.canonical.dbusmenu --------------------------------------------------------------------

class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ Version)
    Q_PROPERTY(QString TextDirection READ TextDirection)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(QStringList IconThemePath READ IconThemePath)

public:
    explicit DBusMenuAdaptor(QObject* object, StatusNotifierItem* item) : QDBusAbstractAdaptor(object), m_item(item) {}

    // Reports version 3 of the menu protocol.
    uint Version() const { return 3; }
    QString TextDirection() const { return QStringLiteral("ltr"); }
    QString Status() const { return QStringLiteral("normal"); }
    QStringList IconThemePath() const { return {}; }

    // Called when the items may have changed: hosts hear of it only when they did.
    void Refresh() {
        // Compares the whole visible state with the last one sent. Only a difference raises the
        // revision and emits LayoutUpdated for parent 0, which makes hosts re-read the whole menu.
        const QString shape = Shape();
        if (shape == m_shape) {
            return;
        }
        m_shape = shape;
        ++m_revision;
        Q_EMIT LayoutUpdated(m_revision, 0);
    }

public Q_SLOTS:
    // For parent 0 this returns the root with its items as one level of children. A recursionDepth
    // of 0 returns the root alone, and any other depth, including -1, returns every item because
    // the menu has no deeper levels. Any other id returns that item without children, or empty
    // properties when no action has that id. The current revision goes back so the host can match
    // it against LayoutUpdated.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   DBusMenuLayoutItem& layout) {
        layout = DBusMenuLayoutItem{parentId, {}, {}};
        if (parentId == 0) {
            layout.properties = Filtered(RootProperties(), propertyNames);
            if (recursionDepth != 0) {
                for (int id = 1; id <= ActionCount(); ++id) {
                    layout.children.append(DBusMenuLayoutItem{id, Filtered(Properties(id), propertyNames), {}});
                }
            }
        } else {
            layout.properties = Filtered(Properties(parentId), propertyNames);
        }
        return m_revision;
    }

    DBusMenuItemList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
        DBusMenuItemList items;
        for (int id : ids) {
            // Unknown ids are left out of the result instead of failing the call.
            if (id == 0 || (id > 0 && id <= ActionCount())) {
                items.append(DBusMenuItem{id, Filtered(id == 0 ? RootProperties() : Properties(id), propertyNames)});
            }
        }
        return items;
    }

    QDBusVariant GetProperty(int id, const QString& name) {
        // A missing name, or an id without an action, yields an invalid QVariant in the reply.
        return QDBusVariant((id == 0 ? RootProperties() : Properties(id)).value(name));
    }

    // Only "clicked" does anything. A click on a disabled action, a separator or an unknown id is
    // ignored.
    void Event(int id, const QString& eventId, const QDBusVariant& /*data*/, uint /*timestamp*/) {
        if (eventId != QLatin1String("clicked")) {
            return;
        }
        if (QAction* action = ActionOf(id); action && action->isEnabled() && !action->isSeparator()) {
            action->trigger();
        }
    }

    // Returns the ids that have no action, and lists the others' events as handled. Id 0 is
    // included, because ActionOf(0) is null.
    QList<int> EventGroup(const DBusMenuEventList& events) {
        QList<int> unknown;
        for (const DBusMenuEvent& event : events) {
            if (!ActionOf(event.id)) {
                unknown.append(event.id);
                continue;
            }
            Event(event.id, event.eventId, event.data, event.timestamp);
        }
        return unknown;
    }

    // The host is about to show the menu: the owner builds it now, and the host reads the layout
    // again when it changed.
    bool AboutToShow(int id) {
        // Only the root can be rebuilt; an item never asks for an update.
        if (id != 0) {
            return false;
        }
        // Emitting aboutToShow lets the menu's owner rebuild its actions. Refresh then raises the
        // revision if the result differs, and true tells the host to fetch the layout again.
        const uint before = m_revision;
        if (QMenu* menu = m_item->Menu()) {
            Q_EMIT menu->aboutToShow();
        }
        Refresh();
        return m_revision != before;
    }

    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
        QList<int> updatesNeeded;
        for (int id : ids) {
            // Ids other than 0 with no action go to idErrors. Valid item ids reach AboutToShow,
            // which returns false for them, so only id 0 can land in updatesNeeded.
            if (id != 0 && !ActionOf(id)) {
                idErrors.append(id);
            } else if (AboutToShow(id)) {
                updatesNeeded.append(id);
            }
        }
        return updatesNeeded;
    }

Q_SIGNALS:
    void ItemsPropertiesUpdated(const DBusMenuItemList& updated, const DBusMenuItemList& removed);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    int ActionCount() const {
        QMenu* menu = m_item->Menu();
        return menu ? static_cast<int>(menu->actions().size()) : 0;
    }
    // With three actions, ids 1..3 map to actions()[0..2], and 0 or 4 give null.
    QAction* ActionOf(int id) const {
        QMenu* menu = m_item->Menu();
        if (!menu || id < 1 || id > menu->actions().size()) {
            return nullptr;
        }
        return menu->actions()[id - 1];
    }
    // Tells hosts to show the root's children as a submenu.
    static QVariantMap RootProperties() { return {{QStringLiteral("children-display"), QStringLiteral("submenu")}}; }
    // Separators carry only visible, enabled and type. Other items also carry the converted label
    // and, when checkable, a checkmark toggle whose state is 1 or 0.
    QVariantMap Properties(int id) const {
        const QAction* action = ActionOf(id);
        if (!action) {
            return {};
        }
        QVariantMap properties{{QStringLiteral("visible"), action->isVisible()},
                               {QStringLiteral("enabled"), action->isEnabled()}};
        if (action->isSeparator()) {
            properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
            return properties;
        }
        properties.insert(QStringLiteral("label"), ExportedLabel(action->text()));
        if (action->isCheckable()) {
            properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
            properties.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
        }
        return properties;
    }
    // An empty name list means every property. Names the item lacks are dropped.
    static QVariantMap Filtered(const QVariantMap& properties, const QStringList& names) {
        if (names.isEmpty()) {
            return properties;
        }
        QVariantMap filtered;
        for (const QString& name : names) {
            if (properties.contains(name)) {
                filtered.insert(name, properties.value(name));
            }
        }
        return filtered;
    }
    // Everything a host shows of the items, to tell whether it changed.
    QString Shape() const {
        // Example: an enabled, visible action "Open" adds "enabled=true;label=Open;visible=true;"
        // and a newline, in the map's sorted key order. Checking a toggle changes its toggle-state
        // part, so the shape differs.
        QString shape;
        for (int id = 1; id <= ActionCount(); ++id) {
            const QVariantMap properties = Properties(id);
            for (auto it = properties.begin(); it != properties.end(); ++it) {
                shape += it.key() + u'=' + it.value().toString() + u';';
            }
            shape += u'\n';
        }
        return shape;
    }

    StatusNotifierItem* m_item;
    // Starts at 1. Because m_shape starts empty, a Refresh of a menu with no actions compares
    // equal and emits nothing.
    uint m_revision = 1;
    QString m_shape;
};

// --- the item ----------------------------------------------------------------------------------

StatusNotifierItem::StatusNotifierItem(QMenu* menu, Handlers handlers)
    : m_menu(menu), m_handlers(std::move(handlers)), m_icon(std::make_unique<QIcon>()) {
    // Numbers each item, so every item opens its own uniquely named connection.
    static std::atomic<int> instances{0};
    const int instance = ++instances;
    RegisterWireTypes();
    m_connectionName = QStringLiteral("quellmark-status-notifier-%1").arg(instance);
    // Uses a private connection instead of the application's shared one, so registering and
    // disconnecting here touch only this item.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    // On failure the named connection is still removed. m_valid stays false, so the destructor
    // does nothing, and the adaptors stay null, so the setters emit nothing.
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(m_connectionName);
        return;
    }
    // Both objects are children of this item and are deleted with it.
    m_itemObject = new QObject(this);
    m_itemAdaptor = new StatusNotifierItemAdaptor(m_itemObject, this);
    m_menuObject = new QObject(this);
    m_menuAdaptor = new DBusMenuAdaptor(m_menuObject, this);
    // If either registration fails, both paths are unregistered and the connection is dropped,
    // leaving the item invalid.
    if (!bus.registerObject(kItemPath, m_itemObject, QDBusConnection::ExportAdaptors) ||
        !bus.registerObject(kMenuPath, m_menuObject, QDBusConnection::ExportAdaptors)) {
        bus.unregisterObject(kItemPath);
        bus.unregisterObject(kMenuPath);
        QDBusConnection::disconnectFromBus(m_connectionName);
        return;
    }
    m_valid = true;
    // An empty new owner means the watcher has left, so the item counts as hidden. A new owner
    // gets the item registered again, asynchronously.
    m_watcher = std::make_unique<QDBusServiceWatcher>(kWatcherService, bus,
                                                      QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(m_watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString&, const QString& newOwner) {
                         if (newOwner.isEmpty()) {
                             SetShown(false);
                         } else {
                             RegisterWithWatcher();
                         }
                     });
    // A host registering shows the item at once. A host leaving triggers a fresh question, because
    // another host may still remain.
    bus.connect(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(OnHostRegistered()));
    bus.connect(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierHostUnregistered"),
                this, SLOT(OnHostUnregistered()));

    // Now, and synchronously: whether the icon is shown decides at once how the window hides.
    if (bus.interface()->isServiceRegistered(kWatcherService)) {
        // Registration blocks for at most kCallTimeoutMs. Only a successful reply leads to the
        // host question, and m_shown is assigned directly, so hostChanged never fires during
        // construction.
        QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                                           QStringLiteral("RegisterStatusNotifierItem"));
        call << kItemPath;
        const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            m_shown = IsStatusNotifierHostRegistered(bus, kCallTimeoutMs);
        }
    }
}

// Resets the watcher first, so no owner-change callback runs during teardown. An invalid item
// never registered anything and has nothing to undo.
StatusNotifierItem::~StatusNotifierItem() {
    if (!m_valid) {
        return;
    }
    m_watcher.reset();
    // Looks up by name the connection the constructor opened.
    QDBusConnection bus(m_connectionName);
    bus.unregisterObject(kItemPath);
    bus.unregisterObject(kMenuPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

const QIcon& StatusNotifierItem::Icon() const {
    return *m_icon;
}

// A title change emits NewTitle and also NewToolTip, since the tool tip shows the title. Setting
// the same title again emits nothing.
void StatusNotifierItem::SetTitle(const QString& title) {
    if (title == m_title) {
        return;
    }
    m_title = title;
    if (m_itemAdaptor) {
        Q_EMIT m_itemAdaptor->NewTitle();
        Q_EMIT m_itemAdaptor->NewToolTip();
    }
}

// Has no equality check, so every call emits NewIcon and hosts re-read the pictures.
void StatusNotifierItem::SetIcon(const QIcon& icon) {
    *m_icon = icon;
    if (m_itemAdaptor) {
        Q_EMIT m_itemAdaptor->NewIcon();
    }
}

void StatusNotifierItem::MenuChanged() {
    if (m_menuAdaptor) {
        m_menuAdaptor->Refresh();
    }
}

// Sends the registration asynchronously. The pending watcher is parented to this item and deleted
// once it finishes. After an error nothing further happens and the shown state keeps its value.
void StatusNotifierItem::RegisterWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << kItemPath;
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection(m_connectionName).asyncCall(call, kCallTimeoutMs), this);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (!call->isError()) {
            AskWhetherAHostIsRegistered();
        }
    });
}

// Reads the watcher's IsStatusNotifierHostRegistered property asynchronously through the standard
// Properties.Get call, whose answer arrives wrapped in a variant.
void StatusNotifierItem::AskWhetherAHostIsRegistered() {
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection(m_connectionName).asyncCall(call, kCallTimeoutMs), this);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        // An error, an empty reply or a value that is not true all count as hidden.
        SetShown(reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                 qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool());
    });
}

void StatusNotifierItem::OnHostRegistered() {
    SetShown(true);
}

void StatusNotifierItem::OnHostUnregistered() {
    AskWhetherAHostIsRegistered();
}

// hostChanged runs only when the state actually flips.
void StatusNotifierItem::SetShown(bool shown) {
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    if (m_handlers.hostChanged) {
        m_handlers.hostChanged(shown);
    }
}

// Asks the same question as AskWhetherAHostIsRegistered but blocks for the reply. Returns false
// when there is no connection or no watcher.
static bool IsStatusNotifierHostRegistered(const QDBusConnection& bus, int timeoutMs) {
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kWatcherService)) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

#include "StatusNotifierItem.moc"
