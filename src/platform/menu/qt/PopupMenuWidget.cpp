#include "platform/menu/qt/PopupMenuWidget.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/qt/CSurfaceDC.h"
#include "platform/gdi/qt/DeviceRatio.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gdi/TextCapture.h"
#include "platform/gui/CWnd.h"
#include "platform/menu/qt/MenuRegistry.h"
#include "platform/menu/qt/PopupMenuAccessible.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The raised frame around the items, as the desktop's classic menus have it.
constexpr int kBorder = 3;
// Pixels the pointer must travel before a button release may choose an item: a popup opened by a
// button press (the tray reports the press on some desktops) must not take that button's own
// release as a choice.
constexpr int kArmDistance = 3;

// The glyph size of the desktop's classic check mark, which the owner-drawn look copies.
constexpr int kCheckMarkWidth = 13;

// Sends one measure or draw request to the owner, as the desktop does, then hands it to the
// object attached to the item's menu, which measures or draws the item (the owner's own handling
// leaves menu items to it).
void SendOwnerDraw(CWnd* owner, UINT message, HMENU menu, MEASUREITEMSTRUCT* measure, DRAWITEMSTRUCT* draw) {
    const auto lParam = measure ? reinterpret_cast<LPARAM>(measure) : reinterpret_cast<LPARAM>(draw);
    if (owner && owner->IsWindow()) {
        owner->SendMessage(message, 0, lParam);
    }
    const MenuRecord* record = menu_registry::Find(menu);
    if (!record || !record->object) {
        return;
    }
    if (measure) {
        record->object->MeasureItem(measure);
    } else {
        record->object->DrawItem(draw);
    }
}

std::function<void()>& NextShowStep() {
    static std::function<void()> step;
    return step;
}

PopupMenuWidget*& CurrentPopup() {
    static PopupMenuWidget* current = nullptr;
    return current;
}

// Where the next tracked popup is described instead of shown (CaptureTrackedMenu).
std::optional<TrackedMenu>*& CaptureSlot() {
    static std::optional<TrackedMenu>* slot = nullptr;
    return slot;
}

// A popup is placed relative to a parent surface: where the window system knows no global
// positions (Wayland), that is the only way it can open at the point asked for. The owner's
// window is the parent while it is shown.
void TieToParentSurface(QWidget* popup, const QWidget* parent) {
    if (parent == nullptr || !parent->window()->isVisible()) {
        return;
    }
    QWindow* parentWindow = parent->window()->windowHandle();
    popup->winId(); // the native window, so that it can be tied before it is shown
    if (parentWindow != nullptr && popup->windowHandle() != nullptr) {
        popup->windowHandle()->setTransientParent(parentWindow);
    }
}

} // namespace

struct PopupMenuWidget::Tracking {
    CWnd* owner = nullptr;
    UINT flags = 0;
    UINT command = 0;
    bool finished = false;
    bool armed = false;
    QPoint openedAt;
    QEventLoop* loop = nullptr;
};

BOOL PopupMenuWidget::Track(HMENU menu, UINT flags, POINT at, CWnd* owner) {
    static bool tracking = false;
    const MenuRecord* record = menu_registry::Find(menu);
    if (tracking || !record || record->items.empty()) {
        return FALSE;
    }
    tracking = true;
    QEventLoop loop;
    Tracking state;
    state.owner = owner;
    state.flags = flags;
    state.loop = &loop;
    state.openedAt = QPoint(at.x, at.y);
    // The owner may be destroyed while the popup is open (a quit request served by the loop).
    const HWND ownerHandle = owner ? owner->GetSafeHwnd() : nullptr;
    if (std::optional<TrackedMenu>* capture = std::exchange(CaptureSlot(), nullptr)) {
        TrackedMenu described;
        described.owner = ownerHandle;
        {
            // Measured and drawn like the popup it stands for, off screen; never shown.
            PopupMenuWidget popup(menu, &state);
            described.items = popup.Describe();
        }
        *capture = std::move(described);
        tracking = false;
        return (flags & TPM_RETURNCMD) != 0 ? 0 : TRUE;
    }
    {
        std::unique_ptr<PopupMenuWidget> popup(new PopupMenuWidget(menu, &state));
        TieToParentSurface(popup.get(), owner != nullptr ? owner->Widget() : nullptr);
        popup->PlaceAt(state.openedAt, flags);
        popup->show();
        popup->activateWindow();
        NotifyMenuOpened(*popup);
        if (std::function<void()> step = std::exchange(NextShowStep(), nullptr)) {
            QTimer::singleShot(0, &loop, std::move(step));
        }
        if (!state.finished) {
            loop.exec();
        }
    }
    tracking = false;
    const UINT command = state.command;
    if ((flags & TPM_RETURNCMD) != 0) {
        return static_cast<BOOL>(command);
    }
    PostMenuCommand(ownerHandle, command);
    return TRUE;
}

void PostMenuCommand(HWND owner, UINT command) {
    if (command != 0 && owner && ::IsWindow(owner)) {
        ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    }
}

std::optional<TrackedMenu> CaptureTrackedMenu(const std::function<void()>& action) {
    std::optional<TrackedMenu> described;
    if (CurrentPopup() != nullptr || CaptureSlot() != nullptr) {
        return described;
    }
    CaptureSlot() = &described;
    {
        // No popup of ours will open: bringing the owner forward for it would only take the focus
        // from the desktop's menu.
        const ForegroundRequestsHeld held;
        action();
    }
    CaptureSlot() = nullptr;
    return described;
}

std::vector<TrackedMenuItem> PopupMenuWidget::Describe() const {
    std::vector<TrackedMenuItem> items;
    for (const std::optional<TrackedMenuItem>& words : m_words) {
        if (words) {
            items.push_back(*words);
        }
    }
    return items;
}

void PopupMenuWidget::ReadWords() {
    m_words.clear();
    for (std::size_t i = 0;; ++i) {
        const MenuRecord* record = menu_registry::Find(m_menu);
        if (!record || i >= record->items.size()) {
            break;
        }
        const MenuItem item = record->items[i];
        // Only owner-drawn items take room in the popup; the others are not shown there either.
        if ((item.flags & MF_OWNERDRAW) == 0) {
            m_words.emplace_back();
            continue;
        }
        TrackedMenuItem entry;
        entry.separator = item.IsSeparator();
        // A popup item is shown but does not open (see CMenu::TrackPopupMenu): nothing to choose.
        const bool choosable = !entry.separator && !item.IsPopup();
        entry.command = choosable ? static_cast<UINT>(item.id) : 0;
        entry.enabled = choosable && (item.flags & (MF_GRAYED | MF_DISABLED)) == 0;
        entry.checked = (item.flags & MF_CHECKED) != 0;
        if (!entry.separator) {
            const TextCapture words;
            DrawItem(static_cast<int>(i));
            if (!words.Runs().empty()) {
                entry.text = words.Runs().front().text;
                entry.bold = words.Runs().front().bold;
            }
        }
        m_words.emplace_back(std::move(entry));
    }
}

const TrackedMenuItem* PopupMenuWidget::ItemWords(int item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_words.size() ||
        !m_words[static_cast<std::size_t>(item)]) {
        return nullptr;
    }
    return &*m_words[static_cast<std::size_t>(item)];
}

void PopupMenuWidget::OnNextShowForTesting(std::function<void()> step) {
    NextShowStep() = std::move(step);
}

PopupMenuWidget* PopupMenuWidget::Current() {
    return CurrentPopup();
}

PopupMenuWidget::PopupMenuWidget(HMENU menu, Tracking* tracking)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_menu(menu),
      m_tracking(tracking) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    CurrentPopup() = this;
    InstallPopupMenuAccessibility();
    Measure();
    Render();
    ReadWords();
}

PopupMenuWidget::~PopupMenuWidget() {
    if (CurrentPopup() == this) {
        CurrentPopup() = nullptr;
    }
    for (unsigned id : m_accessibleItemIds) {
        if (id) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
}

RECT PopupMenuWidget::ItemRect(int item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_itemRects.size()) {
        return RECT{};
    }
    return m_itemRects[static_cast<std::size_t>(item)];
}

void PopupMenuWidget::Measure() {
    MenuRecord* record = menu_registry::Find(m_menu);
    m_itemRects.clear();
    if (!record) {
        return;
    }
    int width = 0;
    int top = kBorder;
    for (std::size_t i = 0; i < record->items.size(); ++i) {
        const MenuItem item = record->items[i];
        int itemWidth = 0;
        int itemHeight = 0;
        if ((item.flags & MF_OWNERDRAW) != 0) {
            MEASUREITEMSTRUCT measure;
            measure.CtlType = ODT_MENU;
            measure.itemID = static_cast<UINT>(item.IsPopup() ? 0xFFFFFFFF : item.id);
            measure.itemData = item.itemData;
            SendOwnerDraw(m_tracking->owner, WM_MEASUREITEM, m_menu, &measure, nullptr);
            // The desktop's menus add the check-mark width less one to what the owner asks for;
            // owner-drawn looks are made with that margin in mind (a bold item measured in the
            // normal weight still fits).
            itemWidth = static_cast<int>(measure.itemWidth) + kCheckMarkWidth - 1;
            itemHeight = static_cast<int>(measure.itemHeight);
            // The request may have changed the menu; look the record up again.
            record = menu_registry::Find(m_menu);
            if (!record) {
                return;
            }
        }
        width = std::max(width, itemWidth);
        m_itemRects.push_back(RECT{kBorder, top, kBorder, top + std::max(itemHeight, 0)});
        top += std::max(itemHeight, 0);
    }
    for (RECT& rect : m_itemRects) {
        rect.right = kBorder + width;
    }
    const QSize size(width + 2 * kBorder, top + kBorder);
    setFixedSize(size);
    m_surface = MakeSurface(size, DeviceRatioOf(this));
}

void PopupMenuWidget::Render() {
    if (m_surface.isNull()) {
        return;
    }
    {
        CSurfaceDC dc(m_surface);
        RECT frame{0, 0, width(), height()};
        dc.FillSolidRect(frame, GetSysColor(COLOR_MENU));
        dc.DrawEdge(&frame, EDGE_RAISED, BF_RECT);
    }
    for (std::size_t i = 0; i < m_itemRects.size(); ++i) {
        DrawItem(static_cast<int>(i));
    }
    update();
}

void PopupMenuWidget::DrawItem(int index) {
    const MenuRecord* record = menu_registry::Find(m_menu);
    if (!record || index < 0 || static_cast<std::size_t>(index) >= record->items.size() ||
        static_cast<std::size_t>(index) >= m_itemRects.size()) {
        return;
    }
    const MenuItem item = record->items[static_cast<std::size_t>(index)];
    if ((item.flags & MF_OWNERDRAW) == 0) {
        return;
    }
    const RECT rect = m_itemRects[static_cast<std::size_t>(index)];
    UINT state = 0;
    if (index == m_hot) {
        state |= ODS_SELECTED;
    }
    if ((item.flags & MF_GRAYED) != 0) {
        state |= ODS_GRAYED;
    }
    if ((item.flags & MF_DISABLED) != 0) {
        state |= ODS_DISABLED;
    }
    if ((item.flags & MF_CHECKED) != 0) {
        state |= ODS_CHECKED;
    }
    CSurfaceDC dc(m_surface);
    dc.IntersectClipRect(rect);
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_MENU;
    draw.itemID = static_cast<UINT>(item.IsPopup() ? 0xFFFFFFFF : item.id);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hwndItem = reinterpret_cast<HWND>(m_menu);
    draw.hDC = dc.GetSafeHdc();
    draw.rcItem = rect;
    draw.itemData = item.itemData;
    SendOwnerDraw(m_tracking->owner, WM_DRAWITEM, m_menu, nullptr, &draw);
}

void PopupMenuWidget::PlaceAt(QPoint at, UINT flags) {
    const QSize size = this->size();
    int x = at.x();
    int y = at.y();
    if ((flags & TPM_RIGHTALIGN) != 0) {
        x -= size.width();
    } else if ((flags & TPM_CENTERALIGN) != 0) {
        x -= size.width() / 2;
    }
    if ((flags & TPM_BOTTOMALIGN) != 0) {
        y -= size.height();
    } else if ((flags & TPM_VCENTERALIGN) != 0) {
        y -= size.height() / 2;
    }
    // Kept on the screen: a popup that would leave it opens to the other side of the point, as
    // a tray popup at the bottom edge opens upwards.
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        const QRect area = screen->geometry();
        if (x + size.width() > area.right() + 1) {
            x = std::max(area.left(), at.x() - size.width());
        }
        if (y + size.height() > area.bottom() + 1) {
            y = std::max(area.top(), at.y() - size.height());
        }
        x = std::max(x, area.left());
        y = std::max(y, area.top());
    }
    move(x, y);
}

void PopupMenuWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_surface);
}

bool PopupMenuWidget::IsOver(QPoint global) const {
    return geometry().contains(global);
}

int PopupMenuWidget::ItemAt(QPoint local) const {
    for (std::size_t i = 0; i < m_itemRects.size(); ++i) {
        const RECT& r = m_itemRects[i];
        if (PtInRect(&r, POINT{local.x(), local.y()})) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool PopupMenuWidget::IsSelectable(int item) const {
    const MenuRecord* record = menu_registry::Find(m_menu);
    if (!record || item < 0 || static_cast<std::size_t>(item) >= record->items.size()) {
        return false;
    }
    const MenuItem& entry = record->items[static_cast<std::size_t>(item)];
    return (entry.flags & MF_OWNERDRAW) != 0 && !entry.IsSeparator();
}

void PopupMenuWidget::SetHot(int item) {
    if (!IsSelectable(item)) {
        item = -1;
    }
    if (item == m_hot) {
        return;
    }
    const int previous = m_hot;
    m_hot = item;
    DrawItem(previous);
    DrawItem(m_hot);
    update();
    NotifyMenuItemFocused(*this, m_hot);
}

// Up and Down walk the items that can be highlighted, round the ends.
void PopupMenuWidget::MoveHot(int step) {
    const int count = static_cast<int>(m_itemRects.size());
    if (count == 0) {
        return;
    }
    int item = m_hot;
    for (int tries = 0; tries < count; ++tries) {
        if (item < 0) {
            item = step > 0 ? 0 : count - 1;
        } else {
            item = (item + step + count) % count;
        }
        if (IsSelectable(item)) {
            SetHot(item);
            return;
        }
    }
}

void PopupMenuWidget::Choose(int item) {
    const MenuRecord* record = menu_registry::Find(m_menu);
    if (!record || item < 0 || static_cast<std::size_t>(item) >= record->items.size()) {
        return;
    }
    const MenuItem& entry = record->items[static_cast<std::size_t>(item)];
    // Separators, popups, grayed and disabled items cannot be chosen; the popup stays open.
    if (entry.IsSeparator() || entry.IsPopup() || (entry.flags & (MF_GRAYED | MF_DISABLED)) != 0) {
        return;
    }
    Finish(static_cast<UINT>(entry.id));
}

void PopupMenuWidget::Finish(UINT command) {
    if (m_tracking->finished) {
        return;
    }
    m_tracking->finished = true;
    m_tracking->command = command;
    hide();
    m_tracking->loop->quit();
}

// The popup grabs the pointer, so it hears every event, inside it or not; off the popup nothing
// is hot.
void PopupMenuWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if ((global - m_tracking->openedAt).manhattanLength() >= kArmDistance) {
        m_tracking->armed = true;
    }
    SetHot(IsOver(global) ? ItemAt(mapFromGlobal(global)) : -1);
}

void PopupMenuWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (!IsOver(global)) {
        // Outside the popup: it is dismissed and the press goes nowhere.
        Finish(0);
        return;
    }
    m_tracking->armed = true;
    SetHot(ItemAt(mapFromGlobal(global)));
}

void PopupMenuWidget::mouseReleaseEvent(QMouseEvent* event) {
    const bool rightAllowed = (m_tracking->flags & TPM_RIGHTBUTTON) != 0;
    if (event->button() != Qt::LeftButton && !(rightAllowed && event->button() == Qt::RightButton)) {
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    if ((global - m_tracking->openedAt).manhattanLength() >= kArmDistance) {
        m_tracking->armed = true;
    }
    if (!m_tracking->armed || !IsOver(global)) {
        return;
    }
    const int item = ItemAt(mapFromGlobal(global));
    if (item >= 0) {
        Choose(item);
    }
}

void PopupMenuWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        MoveHot(-1);
        break;
    case Qt::Key_Down:
        MoveHot(1);
        break;
    case Qt::Key_Home:
        m_hot = -1;
        MoveHot(1);
        break;
    case Qt::Key_End:
        m_hot = -1;
        MoveHot(-1);
        break;
    case Qt::Key_Escape:
        Finish(0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Choose(m_hot);
        break;
    default:
        break;
    }
}

void PopupMenuWidget::closeEvent(QCloseEvent* event) {
    // Closed from outside (a click elsewhere, the window system): the popup is dismissed.
    event->accept();
    Finish(0);
}
