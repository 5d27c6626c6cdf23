/*
 * Builds what Qt's accessibility layer reads for a tracked popup. A factory hands Qt a popup-menu
 * interface for each PopupMenuWidget, and that interface's children are item interfaces for the
 * items that have words. Each item interface is registered once per menu index, and its id is kept
 * in the popup's AccessibleItemIds, so repeated lookups return the same object until the popup's
 * destructor deletes them. An item interface holds only a guarded popup pointer and an index, and
 * reads role, name, state and rect from the popup on every request. The notify functions send
 * opening and focus events only while a reader is active.
 */
#include "platform/menu/qt/PopupMenuAccessible.h"

#include "platform/menu/MenuWords.h"
#include "platform/menu/qt/PopupMenuWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

// There is no QObject behind an item (object() is null), so validity rests on the guarded popup
// pointer and on whether the index still has words.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(PopupMenuWidget* popup, int item) : m_popup(popup), m_item(item) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // Turns false once the popup is destroyed, because the QPointer goes null, or when the index
    // names an item the popup does not show.
    bool isValid() const override { return m_popup && Words() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_popup ? m_popup->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return m_popup ? QAccessible::queryAccessibleInterface(m_popup.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QAccessible::Role role() const override {
        const TrackedMenuItem* words = Words();
        return words && words->separator ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QString text(QAccessible::Text t) const override {
        const TrackedMenuItem* words = Words();
        return words && t == QAccessible::Name ? QString::fromStdU16String(WithoutMnemonics(words->text)) : QString();
    }
    QRect rect() const override {
        if (!m_popup) {
            return {};
        }
        // ItemRect is popup-local with right and bottom exclusive. For example, {3,10,53,30} in a
        // popup whose origin maps to (200,100) gives a global rect at (203,110) sized 50x20.
        const RECT r = m_popup->ItemRect(m_item);
        return {m_popup->mapToGlobal(QPoint(r.left, r.top)), QSize(r.right - r.left, r.bottom - r.top)};
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        const TrackedMenuItem* words = Words();
        if (!words || !m_popup) {
            state.invalid = true;
            return state;
        }
        state.invisible = !m_popup->isVisible();
        // A hidden popup reports its items both invisible and offscreen.
        state.offscreen = state.invisible;
        // Separators carry only the visibility bits: no focus, selection or check state.
        if (words->separator) {
            return state;
        }
        state.disabled = !words->enabled;
        state.focusable = words->enabled;
        state.focused = m_popup->HotItem() == m_item;
        state.selected = state.focused;
        // Checkable is set only for a checked item, so readers hear a check state only where one
        // is shown.
        state.checkable = words->checked;
        state.checked = words->checked;
        // The menu's default item is drawn in bold.
        state.defaultButton = words->bold;
        return state;
    }

    QStringList actionNames() const override {
        const TrackedMenuItem* words = Words();
        return words && words->enabled && !words->separator ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (name != pressAction() || !m_popup) {
            return;
        }
        // Chosen from the popup's own loop, not inside the reader's request.
        QPointer<PopupMenuWidget> popup = m_popup;
        const int item = m_item;
        // The popup is the timer's context, so the call is dropped if the popup dies first. The
        // QPointer guards the same case inside the lambda.
        QTimer::singleShot(0, popup.data(), [popup, item] {
            if (popup) {
                popup->ChooseItem(item);
            }
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const TrackedMenuItem* Words() const { return m_popup ? m_popup->ItemWords(m_item) : nullptr; }

    QPointer<PopupMenuWidget> m_popup;
    int m_item;
};

class PopupMenuAccessible : public QAccessibleWidget {
public:
    explicit PopupMenuAccessible(PopupMenuWidget* popup) : QAccessibleWidget(popup, QAccessible::PopupMenu) {}

    // Child indices count only shown items. For example, if items 0 and 2 are owner-drawn and item
    // 1 is not, child 1 is menu item 2.
    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<int> shown = Shown();
        if (index < 0 || index >= static_cast<int>(shown.size())) {
            return nullptr;
        }
        return AccessibleMenuItem(*Popup(), shown[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<int> shown = Shown();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // Compares cached interface pointers. AccessibleMenuItem registers the interface on
            // first use, so one item always yields the same pointer.
            if (AccessibleMenuItem(*Popup(), shown[i]) == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int item : Shown()) {
            QAccessibleInterface* iface = AccessibleMenuItem(*Popup(), item);
            // An item's rect is global, the same screen coordinates that Qt passes to childAt.
            if (iface->rect().contains(x, y)) {
                return iface;
            }
        }
        return nullptr;
    }

private:
    PopupMenuWidget* Popup() const { return static_cast<PopupMenuWidget*>(widget()); }
    // The items the popup shows, by their index in the menu.
    std::vector<int> Shown() const {
        std::vector<int> shown;
        for (int i = 0; i < Popup()->ItemCount(); ++i) {
            if (Popup()->ItemWords(i)) {
                shown.push_back(i);
            }
        }
        return shown;
    }
};

QAccessibleInterface* PopupMenuFactory(const QString&, QObject* object) {
    // Any other object gets null, which leaves it to Qt's other factories.
    if (auto* popup = dynamic_cast<PopupMenuWidget*>(object)) {
        return new PopupMenuAccessible(popup);
    }
    return nullptr;
}

} // namespace

void InstallPopupMenuAccessibility() {
    // The factory is installed once per process, when the first popup is constructed.
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(PopupMenuFactory);
    }
}

QAccessibleInterface* AccessibleMenuItem(PopupMenuWidget& popup, int item) {
    std::vector<unsigned>& ids = popup.AccessibleItemIds();
    if (item < 0 || item >= popup.ItemCount()) {
        return nullptr;
    }
    // The id list grows lazily to the item count, and a zero entry means not yet registered.
    if (ids.size() < static_cast<std::size_t>(popup.ItemCount())) {
        ids.resize(static_cast<std::size_t>(popup.ItemCount()), 0);
    }
    unsigned& id = ids[static_cast<std::size_t>(item)];
    if (!id) {
        id = QAccessible::registerAccessibleInterface(new MenuItemAccessible(&popup, item));
    }
    return QAccessible::accessibleInterface(id);
}

void NotifyMenuOpened(PopupMenuWidget& popup) {
    if (!QAccessible::isActive()) {
        return;
    }
    // PopupMenuStart goes first, then Focus on the popup itself.
    QAccessibleEvent start(&popup, QAccessible::PopupMenuStart);
    QAccessible::updateAccessibility(&start);
    QAccessibleEvent focus(&popup, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void NotifyMenuItemFocused(PopupMenuWidget& popup, int item) {
    // Skips items without words, including -1 when the highlight clears, so no focus event is sent
    // for nothing.
    if (!QAccessible::isActive() || !popup.ItemWords(item)) {
        return;
    }
    QAccessibleEvent event(AccessibleMenuItem(popup, item), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}
