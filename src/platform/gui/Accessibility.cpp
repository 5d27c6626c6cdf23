/*
 * Exposes each window to Qt accessibility through a WindowAccessible for its WindowWidget, made by
 * the factory that InstallWindowAccessibility registers. Every query goes back to the window's
 * WindowData through the widget's handle, so role, name, state and children follow the window's
 * current class, style and text. A role set with SetAccessibleRole overrides the class's role, and
 * a name set here replaces the window text, raising NameChanged while accessibility is active.
 * Actions become messages posted to the window or its parent; focus is set directly.
 */
#include "platform/gui/Accessibility.h"

#include "platform/gui/ButtonClass.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/DialogClass.h"
#include "platform/gui/ScrollBarClass.h"
#include "platform/gui/StaticClass.h"
#include "platform/gui/WindowData.h"
#include "platform/gui/WindowWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// False when the window or any ancestor reached through child links has WS_DISABLED; for example,
// a button inside a disabled child dialog is disabled. The walk stops after the first window that
// is not a child.
bool EnabledChain(const WindowData& data) {
    for (const WindowData* d = &data; d; d = d->IsChild() ? d->parent : nullptr) {
        if (d->style & WS_DISABLED) {
            return false;
        }
    }
    return true;
}

// The accessible object of one window: its children are the window's child windows only, never
// the Qt widgets a class builds inside itself (a scroll bar's slider), so each control is one
// object with its own role and name.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(WindowWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    QAccessible::Role role() const override {
        const WindowData* data = Data();
        if (!data) {
            return QAccessible::Client;
        }
        // An explicit List or ListItem role wins; FromClass falls through to the class checks
        // below.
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
        // An empty accessible name falls back to the window text; other kinds of text come from
        // Qt's default.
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
        // Hidden when either the window chain or the Qt widget is hidden, and both flags take the
        // same value.
        state.invisible = !visible;
        state.offscreen = !visible;
        state.disabled = !EnabledChain(*data);
        state.focused = WindowData::s_focus == data->handle;
        // Only enabled push buttons report focusable, so a window given an explicit role never
        // does.
        state.focusable = role() == QAccessible::PushButton && !state.disabled;
        return state;
    }

    int childCount() const override { return static_cast<int>(Children().size()); }

    // Indices follow Children(), which childCount and indexOfChild use as well, so the three agree
    // while the child list stays the same between calls.
    QAccessibleInterface* child(int index) const override {
        const std::vector<WindowData*> children = Children();
        if (index < 0 || index >= static_cast<int>(children.size())) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(
            children[static_cast<std::size_t>(index)]->widget.data());
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) {
            return -1;
        }
        const std::vector<WindowData*> children = Children();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i]->widget.data() == child->object()) {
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

    void doAction(const QString& name) override {
        const WindowData* data = Data();
        // A window that is gone, disabled anywhere up its chain or hidden takes no action.
        if (!data || !EnabledChain(*data) || !data->IsVisibleChain()) {
            return;
        }
        // Posted: the click may open a modal box, which must not run inside the caller's request.
        if (name == pressAction()) {
            ::PostMessage(data->handle, BM_CLICK, 0, 0);
        } else if (name == setFocusAction()) {
            if (CWnd* wnd = CWnd::FromHandle(data->handle)) {
                wnd->SetFocus();
            }
        } else if ((name == increaseAction() || name == decreaseAction()) && data->parent) {
            // Increase scrolls the bar's parent down one line and decrease scrolls it up one; the
            // bar's handle goes in lParam.
            const WORD code = static_cast<WORD>(name == increaseAction() ? SB_LINEDOWN : SB_LINEUP);
            ::PostMessage(data->parent->handle, WM_VSCROLL, MAKEWPARAM(code, 0),
                          reinterpret_cast<LPARAM>(data->handle));
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Null when the widget is gone or its handle has no window data, so every override checks for
    // it.
    WindowData* Data() const {
        const auto* owner = static_cast<const WindowWidget*>(widget());
        return owner ? WindowData::Lookup(owner->Handle()) : nullptr;
    }

    // Keeps only child windows that have a widget; owned top-level windows are left out.
    std::vector<WindowData*> Children() const {
        std::vector<WindowData*> children;
        if (const WindowData* data = Data()) {
            for (WindowData* child : data->children) {
                if (child->IsChild() && child->widget) {
                    children.push_back(child);
                }
            }
        }
        return children;
    }
};

// The class name is ignored; a WindowWidget gets a new WindowAccessible, and any other object gets
// null.
QAccessibleInterface* WindowAccessibleFactory(const QString& /*className*/, QObject* object) {
    if (auto* widget = dynamic_cast<WindowWidget*>(object)) {
        return new WindowAccessible(widget);
    }
    return nullptr;
}

void NotifyNameChanged(WindowData& data) {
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
    // Setting the same name again does nothing and raises no event.
    if (!data || data->accessibleName == name) {
        return;
    }
    data->accessibleName = std::u16string(name);
    NotifyNameChanged(*data);
}

void InstallWindowAccessibility() {
    // The factory is registered only on the first call; later calls return at once.
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    QAccessible::installFactory(WindowAccessibleFactory);
}
