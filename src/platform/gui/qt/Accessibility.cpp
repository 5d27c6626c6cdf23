/*
 * Gives the program's windows an accessibility tree for screen readers. A factory wraps each
 * WindowWidget in a WindowAccessible, which reads role, name, state and children from the window's
 * WindowData rather than from the Qt widget. Two extra tree objects hang off an owner window
 * through ids kept in that window's data: a list that groups some child windows
 * (SetAccessibleList, then SetAccessibleListCount) and a notification created by the first
 * Announce. Those objects keep only the owner's handle and look it up on each call.
 * ReleaseWindowAccessibility deletes both objects and clears the ids.
 */
#include "platform/gui/Accessibility.h"

#include "platform/gui/qt/ButtonClass.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/qt/DialogClass.h"
#include "platform/gui/qt/ScrollBarClass.h"
#include "platform/gui/qt/StaticClass.h"
#include "platform/gui/qt/WindowData.h"
#include "platform/gui/qt/WindowWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <algorithm>
#include <utility>

namespace {

// Walks up from the window through its parents only while the current window is a child, so a
// top-level window ends the walk; any WS_DISABLED on that chain makes the window disabled.
bool EnabledChain(const WindowData& data) {
    for (const WindowData* d = &data; d; d = d->IsChild() ? d->parent : nullptr) {
        if (d->style & WS_DISABLED) {
            return false;
        }
    }
    return true;
}

// Null for a window without a widget, so callers can skip windows whose widget is gone.
QAccessibleInterface* InterfaceOf(const WindowData& data) {
    return data.widget ? QAccessible::queryAccessibleInterface(data.widget.data()) : nullptr;
}

// An id of 0 means no object was ever registered, or it was released.
QAccessibleInterface* CachedInterface(unsigned id) {
    return id ? QAccessible::accessibleInterface(id) : nullptr;
}

// Focused is what the user is in: the window's focus, while no other window of the program (a
// message box) is the active one.
bool HasFocus(const WindowData& data) {
    // Only the window that holds the program's own focus can be focused.
    if (WindowData::s_focus != data.handle) {
        return false;
    }
    // With no active Qt window, or no widget to compare, the window's focus alone decides.
    const QWidget* active = QApplication::activeWindow();
    return !active || !data.widget || active == data.widget->window();
}

// An object of the tree that is no window: it stands among the children of `owner`.
class OwnedAccessible : public QAccessibleInterface {
public:
    // Keeps the handle, not a pointer: each call looks the owner up again, so a destroyed owner
    // makes the object invalid instead of leaving a dangling pointer.
    explicit OwnedAccessible(HWND owner) : m_owner(owner) {}

    bool isValid() const override { return Owner() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        const WindowData* owner = Owner();
        return owner && owner->widget ? owner->widget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        const WindowData* owner = Owner();
        return owner ? InterfaceOf(*owner) : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    WindowData* Owner() const { return WindowData::Lookup(m_owner); }
    bool OwnerShowing() const {
        const WindowData* owner = Owner();
        return owner && owner->IsVisibleChain() && owner->widget && owner->widget->isVisible();
    }

private:
    HWND m_owner;
};

// A list whose entries are child windows of its owner; only the first `count` of them are in it.
class ListAccessible : public OwnedAccessible {
public:
    ListAccessible(HWND owner, QString name, std::vector<HWND> entries)
        : OwnedAccessible(owner), m_name(std::move(name)), m_entries(std::move(entries)) {}

    // Clamped to the entries given at creation; the count starts at 0, so a new list shows no
    // entries until the count is set.
    void SetCount(int count) { m_count = std::clamp(count, 0, static_cast<int>(m_entries.size())); }
    bool Holds(HWND entry) const { return IndexOf(entry) >= 0; }
    // The entry's index among the listed ones, -1 when it is not listed.
    int IndexOf(HWND entry) const {
        // Searches only the first m_count entries. With 5 entries and a count of 3, the fourth
        // entry gives -1 here, while Contains still finds it.
        const auto end = m_entries.begin() + m_count;
        const auto it = std::find(m_entries.begin(), end, entry);
        return it == end ? -1 : static_cast<int>(it - m_entries.begin());
    }
    // Searches every entry, listed or not, so entries beyond the count still belong to the list
    // and never appear as their owner's own children.
    bool Contains(HWND entry) const {
        return std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end();
    }

    QAccessible::Role role() const override { return QAccessible::List; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? m_name : QString(); }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !OwnerShowing();
        state.offscreen = state.invisible;
        return state;
    }
    // The union of the visible listed entries in screen coordinates; starting from an empty
    // rectangle, the first entry sets the area.
    QRect rect() const override {
        QRect area;
        for (int i = 0; i < m_count; ++i) {
            const WindowData* entry = WindowData::Lookup(m_entries[static_cast<std::size_t>(i)]);
            if (entry && entry->widget && entry->widget->isVisible()) {
                area |= QRect(entry->widget->mapToGlobal(QPoint(0, 0)), entry->widget->size());
            }
        }
        return area;
    }
    int childCount() const override { return m_count; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= m_count) {
            return nullptr;
        }
        const WindowData* entry = WindowData::Lookup(m_entries[static_cast<std::size_t>(index)]);
        return entry ? InterfaceOf(*entry) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Only a WindowWidget has a handle to look up; any other child gives -1.
        const auto* widget = child ? dynamic_cast<const WindowWidget*>(child->object()) : nullptr;
        return widget ? IndexOf(widget->Handle()) : -1;
    }

private:
    QString m_name;
    std::vector<HWND> m_entries;
    int m_count = 0;
};

// What the window last announced, shown as a notification; hidden until the first one.
class NoticeAccessible : public OwnedAccessible {
public:
    using OwnedAccessible::OwnedAccessible;

    void SetText(QString text) { m_text = std::move(text); }
    bool HasText() const { return !m_text.isEmpty(); }

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? m_text : QString(); }
    QAccessible::State state() const override {
        QAccessible::State state;
        // An empty text hides the notice, so it stays out of view until the first announcement.
        state.invisible = m_text.isEmpty() || !OwnerShowing();
        state.offscreen = state.invisible;
        state.readOnly = true;
        return state;
    }
    QRect rect() const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

private:
    QString m_text;
};

// The static_cast relies on accessibleList ids being registered only by SetAccessibleList, which
// always registers a ListAccessible.
ListAccessible* ListOf(const WindowData& owner) {
    return static_cast<ListAccessible*>(CachedInterface(owner.accessibleList));
}

// Likewise, accessibleNotice ids come only from Announce, which always registers a
// NoticeAccessible.
NoticeAccessible* NoticeOf(const WindowData& owner) {
    return static_cast<NoticeAccessible*>(CachedInterface(owner.accessibleNotice));
}

// The accessible object of one window: its children are the window's child windows only, never
// the Qt widgets a class builds inside itself (a scroll bar's slider), so each control is one
// object with its own role and name.
class WindowAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit WindowAccessible(WindowWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    // Only a scroll bar offers a value; every other role keeps the base interfaces.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && role() == QAccessible::ScrollBar) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // A scroll bar's value: its position, from 0 to the largest position its page allows.
    QVariant currentValue() const override { return ScrollInfo().nPos; }
    void setCurrentValue(const QVariant&) override {}
    // The largest position leaves a whole page in view. With nMin 0, nMax 99 and nPage 10 it is 99
    // - 10 + 1 = 90. A page of 0 counts as 1, giving nMax, and a page larger than the range gives
    // nMin.
    QVariant maximumValue() const override {
        const SCROLLINFO info = ScrollInfo();
        const int page = std::max(static_cast<int>(info.nPage), 1);
        return std::max(info.nMin, info.nMax - page + 1);
    }
    QVariant minimumValue() const override { return ScrollInfo().nMin; }
    QVariant minimumStepSize() const override { return 1; }

    QAccessible::Role role() const override {
        const WindowData* data = Data();
        if (!data) {
            return QAccessible::Client;
        }
        // A role set through SetAccessibleRole wins; FromClass falls through to the window class
        // tests below.
        switch (static_cast<AccessibleRole>(data->accessibleRole)) {
        case AccessibleRole::List:
            return QAccessible::List;
        case AccessibleRole::ListItem:
            return QAccessible::ListItem;
        case AccessibleRole::FromClass:
            break;
        }
        const WindowClass* windowClass = data->windowClass.get();
        if (dynamic_cast<const ButtonClass*>(windowClass)) {
            return QAccessible::PushButton;
        }
        if (dynamic_cast<const StaticClass*>(windowClass)) {
            return QAccessible::StaticText;
        }
        if (dynamic_cast<const ScrollBarClass*>(windowClass)) {
            return QAccessible::ScrollBar;
        }
        // A dialog placed inside another window is a group of controls; only a top-level one is a
        // dialog.
        if (dynamic_cast<const DialogClass*>(windowClass)) {
            return data->IsChild() ? QAccessible::Grouping : QAccessible::Dialog;
        }
        return data->IsChild() ? QAccessible::Client : QAccessible::Window;
    }

    QString text(QAccessible::Text t) const override {
        const WindowData* data = Data();
        if (!data || t != QAccessible::Name) {
            return QAccessibleWidget::text(t);
        }
        // An accessible name set by SetAccessibleName replaces the window text; an empty one falls
        // back to the text.
        return QString::fromStdU16String(data->accessibleName.empty() ? data->text : data->accessibleName);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const WindowData* data = Data();
        if (!data) {
            return state;
        }
        // The windows' own flags: a hidden row or a disabled button is what the user sees, even
        // where the Qt widget has not followed yet.
        const bool visible = data->IsVisibleChain() && widget()->isVisible();
        state.invisible = !visible;
        state.offscreen = !visible;
        state.disabled = !EnabledChain(*data);
        state.focused = HasFocus(*data);
        const QAccessible::Role r = role();
        // Only buttons and list items accept keyboard focus, and only while enabled.
        state.focusable = (r == QAccessible::PushButton || r == QAccessible::ListItem) && !state.disabled;
        return state;
    }

    QAccessibleInterface* parent() const override {
        // A list entry's parent is its list.
        const WindowData* data = Data();
        // Contains rather than Holds: an entry beyond the list's count still reports the list as
        // its parent, matching Children.
        if (data && data->IsChild() && data->parent) {
            if (ListAccessible* list = ListOf(*data->parent); list && list->Contains(data->handle)) {
                return list;
            }
        }
        return QAccessibleWidget::parent();
    }

    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override {
        const std::vector<QAccessibleInterface*> children = Children();
        if (index < 0 || index >= static_cast<int>(children.size())) {
            return nullptr;
        }
        return children[static_cast<std::size_t>(index)];
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) {
            return -1;
        }
        const std::vector<QAccessibleInterface*> children = Children();
        for (std::size_t i = 0; i < children.size(); ++i) {
            // Compares the underlying objects too, so another interface for the same widget is
            // still found.
            if (children[i] == child || (child->object() && children[i]->object() == child->object())) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    QStringList actionNames() const override {
        switch (role()) {
        case QAccessible::PushButton:
            return {pressAction(), setFocusAction()};
        case QAccessible::ScrollBar:
            return {increaseAction(), decreaseAction()};
        default:
            return {};
        }
    }

    // Hidden or disabled windows ignore actions, as they would ignore a click.
    void doAction(const QString& name) override {
        const WindowData* data = Data();
        if (!data || !EnabledChain(*data) || !data->IsVisibleChain()) {
            return;
        }
        // Posted: the click may open a modal box, which must not run inside the caller's request.
        if (name == pressAction()) {
            ::PostMessage(data->handle, BM_CLICK, 0, 0);
        } else if (name == setFocusAction()) {
            // Focus is set directly, not posted, so the reader sees it move right away.
            if (CWnd* wnd = CWnd::FromHandle(data->handle)) {
                wnd->SetFocus();
            }
        } else if ((name == increaseAction() || name == decreaseAction()) && data->parent) {
            // The action is posted to the parent as a one-line WM_VSCROLL step, carrying the
            // scroll bar's handle, the way a click on its arrows is reported; increase moves down.
            const WORD code = static_cast<WORD>(name == increaseAction() ? SB_LINEDOWN : SB_LINEUP);
            ::PostMessage(data->parent->handle, WM_VSCROLL, MAKEWPARAM(code, 0),
                          reinterpret_cast<LPARAM>(data->handle));
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Null once the window is destroyed, which makes each query fall back to the base class or
    // report nothing.
    WindowData* Data() const {
        const auto* owner = static_cast<const WindowWidget*>(widget());
        return owner ? WindowData::Lookup(owner->Handle()) : nullptr;
    }

    // With no window, the structure stays zeroed, so a dead scroll bar reads 0 for every value.
    SCROLLINFO ScrollInfo() const {
        SCROLLINFO info{};
        info.fMask = SIF_ALL;
        if (const WindowData* data = Data()) {
            ::SendMessage(data->handle, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
        }
        return info;
    }

    // The child windows, a list in place of its entries (the first of them), and the window's
    // notification last.
    std::vector<QAccessibleInterface*> Children() const {
        std::vector<QAccessibleInterface*> children;
        const WindowData* data = Data();
        if (!data) {
            return children;
        }
        ListAccessible* list = ListOf(*data);
        bool listPlaced = false;
        // Keeps the window's child order; windows that are not children, or have no widget, are
        // left out.
        for (WindowData* child : data->children) {
            if (!child->IsChild() || !child->widget) {
                continue;
            }
            // Every entry of the list is folded into the list itself, which stands where its first
            // entry stands; the entries are reached only through the list.
            if (list && list->Contains(child->handle)) {
                if (!listPlaced) {
                    children.push_back(list);
                    listPlaced = true;
                }
                continue;
            }
            if (QAccessibleInterface* iface = InterfaceOf(*child)) {
                children.push_back(iface);
            }
        }
        // The notice comes last, after all windows, once Announce has created it.
        if (NoticeAccessible* notice = NoticeOf(*data)) {
            children.push_back(notice);
        }
        return children;
    }
};

QAccessibleInterface* WindowAccessibleFactory(const QString& /*className*/, QObject* object) {
    // Any other object gets null, which leaves it to Qt's own factories.
    if (auto* widget = dynamic_cast<WindowWidget*>(object)) {
        return new WindowAccessible(widget);
    }
    return nullptr;
}

void NotifyNameChanged(WindowData& data) {
    // No event is built while no reader listens.
    if (!data.widget || !QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent event(data.widget.data(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void SetAccessibleRole(CWnd& wnd, AccessibleRole role) {
    if (WindowData* data = WindowData::Lookup(wnd.m_hWnd)) {
        data->accessibleRole = static_cast<int>(role);
    }
}

void SetAccessibleName(CWnd& wnd, std::u16string_view name) {
    WindowData* data = WindowData::Lookup(wnd.m_hWnd);
    // An unchanged name sends no event.
    if (!data || data->accessibleName == name) {
        return;
    }
    data->accessibleName = std::u16string(name);
    NotifyNameChanged(*data);
}

void InstallWindowAccessibility() {
    // The factory is installed once, however often this is called.
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    QAccessible::installFactory(WindowAccessibleFactory);
}

void SetAccessibleList(CWnd& owner, std::u16string_view name, const std::vector<CWnd*>& entries) {
    WindowData* data = WindowData::Lookup(owner.m_hWnd);
    // Each owner gets one list; a second call keeps the first one unchanged.
    if (!data || data->accessibleList) {
        return;
    }
    std::vector<HWND> handles;
    for (const CWnd* entry : entries) {
        // Null entries, and windows that have not been created yet, are left out of the list.
        if (entry && entry->m_hWnd) {
            handles.push_back(entry->m_hWnd);
        }
    }
    auto* list =
        new ListAccessible(owner.m_hWnd, QString::fromStdU16String(std::u16string(name)), std::move(handles));
    // Registering hands the object to Qt's cache and gives the id that is kept in the owner's
    // data.
    data->accessibleList = QAccessible::registerAccessibleInterface(list);
}

void SetAccessibleListCount(CWnd& owner, int count) {
    const WindowData* data = WindowData::Lookup(owner.m_hWnd);
    ListAccessible* list = data ? ListOf(*data) : nullptr;
    // Compares with the clamped count the list already has, so a call that changes nothing sends
    // no event.
    if (!list || list->childCount() == count) {
        return;
    }
    list->SetCount(count);
    if (QAccessible::isActive()) {
        // Readers drop what they cached of the list's children and read them again.
        QAccessibleEvent event(list, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void FocusListEntry(CWnd& entry) {
    // The entry's handle stands in s_focusKept only while SetFocus runs; the earlier value is put
    // back afterwards, so nested calls restore each other in turn.
    const HWND previous = std::exchange(WindowData::s_focusKept, entry.m_hWnd);
    entry.SetFocus();
    WindowData::s_focusKept = previous;
}

void NotifyFocusReplaced(CWnd& focused) {
    const WindowData* data = WindowData::Lookup(focused.m_hWnd);
    // A focus event is sent only while this window still holds the program's focus inside the
    // active Qt window, so readers are not pulled to a window in the background.
    if (!data || !data->widget || !QAccessible::isActive() || WindowData::s_focus != data->handle ||
        !data->widget->isActiveWindow()) {
        return;
    }
    QAccessibleEvent event(data->widget.data(), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void Announce(CWnd& window, std::u16string_view text) {
    WindowData* data = WindowData::Lookup(window.m_hWnd);
    if (!data) {
        return;
    }
    NoticeAccessible* notice = NoticeOf(*data);
    if (!notice) {
        // The notice is created by the first announcement and then reused for the owner's
        // lifetime.
        notice = new NoticeAccessible(window.m_hWnd);
        data->accessibleNotice = QAccessible::registerAccessibleInterface(notice);
    }
    const bool wasShown = notice->HasText();
    // A notice already shown is hidden first, so that showing it again counts as a new appearance
    // rather than a quiet change of text.
    if (wasShown && QAccessible::isActive()) {
        QAccessibleEvent hide(notice, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hide);
    }
    // The text is stored even while no reader listens, so a reader that starts later can still
    // find it.
    notice->SetText(QString::fromStdU16String(std::u16string(text)));
    if (!QAccessible::isActive()) {
        return;
    }
    // A notification that comes into view is read out, whatever has the focus.
    QAccessibleEvent name(notice, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleEvent show(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&show);
}

void ReleaseWindowAccessibility(WindowData& data) {
    for (unsigned* id : {&data.accessibleList, &data.accessibleNotice}) {
        // Only ids that still name a registered object are deleted; both ids are then set to 0 so
        // that ListOf and NoticeOf return null.
        if (*id && QAccessible::accessibleInterface(*id)) {
            QAccessible::deleteAccessibleInterface(*id);
        }
        *id = 0;
    }
}
