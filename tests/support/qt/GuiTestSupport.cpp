// The GUI tests' view of the Qt backend: its event loop, its widgets' pictures, its menu records.
#include "GuiTestSupport.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/FocusMark.h"
#include "platform/gui/qt/WindowData.h"
#include "platform/menu/CMenu.h"
#include "platform/menu/qt/MenuRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <cstdlib>

namespace gui_test {

// The third argument of 1 makes an existing variable take the new value instead of keeping the old
// one.
void SetEnvironment(const char* name, const char* value) {
    ::setenv(name, value, 1);
}

// Handles only what is queued at the moment of the call; it does not wait for more events to
// arrive.
void RunPendingMessages() {
    QCoreApplication::processEvents();
}

void RunMessagesFor(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    // Each pass handles pending events for at most 10 ms, so timers that come due during the span
    // are dispatched as they fire. A duration of zero or less returns without handling anything.
    while (timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

namespace {

Picture PictureOf(const QImage& shown) {
    // Converting to ARGB32 first makes pixel() return a QRgb of one known layout, whatever format
    // the grab produced. Alpha is then dropped.
    const QImage image = shown.convertToFormat(QImage::Format_ARGB32);
    Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.pixels.reserve(static_cast<std::size_t>(image.width() * image.height()));
    // Rows are stored top first, so pixel (x, y) is at index y * width + x. For example, in a 3x2
    // image, (2, 1) lands at index 5.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            picture.pixels.push_back(
                RGB(static_cast<BYTE>(qRed(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qBlue(rgb))));
        }
    }
    return picture;
}

} // namespace

Picture GrabWindow(CWnd& wnd) {
    // Pending paints and layout run first, so grab() renders the window as it now stands, its
    // children included.
    QCoreApplication::processEvents();
    return PictureOf(wnd.Widget()->grab().toImage());
}

namespace {

// The tests move the pointer (the hover timer polls its position); on the offscreen desktop moving
// it also produces a move event without the held button, a pointer story no user can make.
class SpontaneousPointerFilter : public QObject {
protected:
    // Returning true swallows the event. Only pointer and hover events that came from the window
    // system are swallowed; events the tests send with sendEvent are not spontaneous, so they
    // reach their widgets.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverMove:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            return event->spontaneous();
        default:
            return false;
        }
    }
};

} // namespace

PointerShield::PointerShield() {
    auto* filter = new SpontaneousPointerFilter;
    // A filter on the application object sees events for every object. m_handle keeps it untyped,
    // and the destructor casts it back.
    QCoreApplication::instance()->installEventFilter(filter);
    m_handle = filter;
}

PointerShield::~PointerShield() {
    auto* filter = static_cast<SpontaneousPointerFilter*>(m_handle);
    // The filter is removed before it is deleted, so no event can reach it once it has been freed.
    QCoreApplication::instance()->removeEventFilter(filter);
    delete filter;
}

// The qualified name reaches the global function; an unqualified call here would find this one and
// call itself forever.
void NoteKeyboardNavigation() {
    ::NoteKeyboardNavigation();
}

void NotePointerPress() {
    ::NotePointerPress();
}

UINT MenuItemFlags(const CMenu& menu, UINT item, UINT flags) {
    // flags chooses whether item is read as a command id or a position. A null ref.menu means no
    // item matched, and 0xFFFFFFFF is returned for that case.
    const menu_registry::ItemRef ref = menu_registry::Locate(menu.m_hMenu, item, flags);
    return ref.menu ? ref.item()->flags : 0xFFFFFFFF;
}

UINT_PTR MenuItemData(const CMenu& menu, UINT item, UINT flags) {
    const menu_registry::ItemRef ref = menu_registry::Locate(menu.m_hMenu, item, flags);
    // Returns 0 when no item matches, which a caller cannot tell apart from an item whose data is
    // 0.
    return ref.menu ? ref.item()->itemData : 0;
}

// --- Ticks the test hands over ---

namespace {

// A layer timer is a QTimer of the window's, which sends WM_TIMER when its own timer event comes:
// for a held one, that event is dropped. The test's own WM_TIMER is sent and never is an event.
class HeldTimerFilter : public QObject {
public:
    HeldTimerFilter(HWND window, UINT_PTR id) : m_window(window), m_id(id) {}

protected:
    // The window's data is looked up on every timer event. A window that is gone therefore holds
    // nothing, and a timer started after the hold was made is still held. An event is swallowed
    // only when its target is the very QTimer stored under m_id for m_window; other timers, and
    // the same id on other windows, pass.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Timer) {
            return false;
        }
        const WindowData* data = WindowData::Lookup(m_window);
        if (!data) {
            return false;
        }
        const auto timer = data->timers.find(m_id);
        // The stored timer is compared, as a QObject, with the object the event is addressed to.
        return timer != data->timers.end() && static_cast<QObject*>(timer->second) == watched;
    }

private:
    HWND m_window;
    UINT_PTR m_id;
};

} // namespace

TimerHold::TimerHold(CWnd& wnd, UINT_PTR id) {
    auto* filter = new HeldTimerFilter(wnd.m_hWnd, id);
    // Held ticks stay dropped until this object is destroyed; the destructor lets them through
    // again.
    QCoreApplication::instance()->installEventFilter(filter);
    m_handle = filter;
}

TimerHold::~TimerHold() {
    auto* filter = static_cast<HeldTimerFilter*>(m_handle);
    QCoreApplication::instance()->removeEventFilter(filter);
    delete filter;
}

} // namespace gui_test

// Desktop colours and popup menus

#include "platform/gui/qt/MessageDispatcher.h"
#include "platform/menu/qt/PopupMenuWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

namespace gui_test {

namespace {

// The palette's place of each COLOR_* role, as the layer's GetSysColor reads it.
struct PaletteRole {
    // All sets the colour for every colour group; Disabled sets it only for disabled widgets.
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Some indexes share one palette place: COLOR_MENU and COLOR_SCROLLBAR both set Window, so setting
// one changes the other. An index with no place gives nullopt, which Set skips.
std::optional<PaletteRole> PaletteRoleOf(int index) {
    switch (index) {
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT:
        return PaletteRole{QPalette::All, QPalette::WindowText};
    case COLOR_WINDOW:
        return PaletteRole{QPalette::All, QPalette::Base};
    case COLOR_MENU:
    case COLOR_SCROLLBAR:
        return PaletteRole{QPalette::All, QPalette::Window};
    case COLOR_HIGHLIGHT:
        return PaletteRole{QPalette::All, QPalette::Highlight};
    case COLOR_HIGHLIGHTTEXT:
        return PaletteRole{QPalette::All, QPalette::HighlightedText};
    case COLOR_BTNFACE:
        return PaletteRole{QPalette::All, QPalette::Button};
    case COLOR_BTNTEXT:
        return PaletteRole{QPalette::All, QPalette::ButtonText};
    case COLOR_3DLIGHT:
        return PaletteRole{QPalette::All, QPalette::Midlight};
    case COLOR_GRAYTEXT:
        return PaletteRole{QPalette::Disabled, QPalette::WindowText};
    default:
        return std::nullopt;
    }
}

// Only five keys are known here. Every other virtual key, VK_ESCAPE included, becomes Escape;
// VK_LEFT, for example, would close the popup.
int QtKey(UINT virtualKey) {
    switch (virtualKey) {
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_UP:
        return Qt::Key_Up;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_END:
        return Qt::Key_End;
    case VK_RETURN:
        return Qt::Key_Return;
    default:
        return Qt::Key_Escape;
    }
}

// The layer's popup widget, driven by the events its window would get.
class QtOpenPopup : public OpenPopup {
public:
    HMENU Menu() const override { return m_popup->Menu(); }
    // A popup that has been hidden, or replaced as the current one, counts as closed, and the
    // input methods then do nothing.
    bool IsOpen() const override { return PopupMenuWidget::Current() == m_popup && m_popup->isVisible(); }
    std::vector<RECT> ItemRects() const override {
        std::vector<RECT> rects;
        // Items are read by index until one's rectangle has a bottom of zero or less, which ends
        // the list.
        for (int i = 0; m_popup->ItemRect(i).bottom > 0; ++i) {
            rects.push_back(m_popup->ItemRect(i));
        }
        return rects;
    }
    Picture Shot() const override { return PictureOf(m_popup->Picture()); }
    int HotItem() const override { return m_popup->HotItem(); }
    void PressKey(UINT virtualKey) override {
        if (!IsOpen()) {
            return;
        }
        // Only a press is sent, straight to the popup widget and handled before sendEvent returns;
        // no release follows it.
        QKeyEvent press(QEvent::KeyPress, QtKey(virtualKey), Qt::NoModifier);
        QCoreApplication::sendEvent(m_popup, &press);
    }
    // The last argument is the buttons held after the event: none for a move, none after the right
    // button's release, and the left button after its press.
    void MovePointerTo(POINT at) override { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void ReleaseRightButtonAt(POINT at) override {
        Send(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    }
    void PressLeftButtonAt(POINT at) override {
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }

private:
    void Send(QEvent::Type type, POINT at, Qt::MouseButton button, Qt::MouseButtons held) {
        if (!IsOpen()) {
            return;
        }
        // at is taken as popup-local; its screen position is mapped from the popup's own place.
        const QPoint local(at.x, at.y);
        QMouseEvent event(type, local, m_popup->mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(m_popup, &event);
    }

    // Holds whichever popup is current when this object is made, so it has to be made while the
    // popup shows, as the show callback in WithOpenPopup does.
    PopupMenuWidget* m_popup = PopupMenuWidget::Current();
};

} // namespace

struct DesktopColours::Saved {
    QPalette palette;
};

// The whole application palette is copied once here. The destructor restores it, which undoes
// every Set made during this object's life together.
DesktopColours::DesktopColours() : m_saved(std::make_unique<Saved>(Saved{QApplication::palette()})) {}

DesktopColours::~DesktopColours() {
    QApplication::setPalette(m_saved->palette);
}

void DesktopColours::Set(std::initializer_list<Role> roles) {
    // Starting from the present palette lets successive Set calls add up. The colour is split into
    // its parts; for example, RGB(255, 0, 0) becomes QColor(255, 0, 0).
    QPalette palette = QApplication::palette();
    for (const Role& role : roles) {
        if (const std::optional<PaletteRole> place = PaletteRoleOf(role.index)) {
            palette.setColor(place->group, place->role,
                             QColor(GetRValue(role.colour), GetGValue(role.colour), GetBValue(role.colour)));
        }
    }
    QApplication::setPalette(palette);
}

void WithOpenPopup(const std::function<void()>& open, const std::function<void(OpenPopup&)>& step) {
    // The step runs inside the show callback, while the popup is showing. The closing Escape does
    // nothing if the step has already closed the popup.
    PopupMenuWidget::OnNextShowForTesting([&step] {
        QtOpenPopup popup;
        step(popup);
        // What step chose may still be on its way through the popup's loop.
        QCoreApplication::processEvents();
        popup.PressKey(VK_ESCAPE);
    });
    // step is captured by reference; clearing the callback after open() keeps it from running once
    // this function has returned.
    open();
    // A popup that never showed leaves no step behind for the next one.
    PopupMenuWidget::OnNextShowForTesting(nullptr);
}

std::optional<int> TakeQuitRequest() {
    MessageDispatcher* dispatcher = MessageDispatcher::Instance();
    // With no dispatcher, or no quit pending, nothing is reported.
    if (!dispatcher || !dispatcher->QuitPending()) {
        return std::nullopt;
    }
    // Clearing the pending flag means the same request is reported only once; a second call
    // returns nullopt until another quit is requested.
    dispatcher->ClearQuit();
    return dispatcher->QuitCode();
}

} // namespace gui_test

// The desktop's handler for addresses

#include <fstream>
#include <unistd.h>

namespace gui_test {

// A fake "xdg-open" in a directory of its own, put first in PATH; it writes a call's record beside
// itself and renames it when complete.
struct FakeOpener::Setup {
    // The temporary directory that holds the script and its log; the destructor removes it.
    std::filesystem::path dir;
    // PATH as it was before the change; an unset PATH is saved, and later restored, as an empty
    // one rather than an unset one.
    std::string oldPath;
};

FakeOpener::FakeOpener() : m_setup(std::make_unique<Setup>()) {
    char pattern[] = "/tmp/quellmark-opener-XXXXXX";
    // mkdtemp replaces the Xs in pattern in place and creates the directory.
    m_setup->dir = ::mkdtemp(pattern);
    m_log = m_setup->dir / "opened.log";
    const std::string log = m_log.string();
    const auto script = m_setup->dir / "xdg-open";
    {
        std::ofstream out(script);
        // Each call writes its arguments one per line to the .part file, then an --end-- line,
        // then renames the file. For example, a call with "a" and "b" leaves the lines a, b,
        // --end--. A reader that finds the log therefore finds a complete record, and each call's
        // rename replaces the previous one.
        out << "#!/bin/sh\n"
            << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log << ".part'; done\n"
            << "printf -- '--end--\\n' >> '" << log << ".part'\n"
            << "mv '" << log << ".part' '" << log << "'\n";
    }
    // Without the execute bit, the PATH lookup would pass the script by.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    m_setup->oldPath = path ? path : "";
    ::setenv("PATH", (m_setup->dir.string() + ":" + m_setup->oldPath).c_str(), 1);
}

FakeOpener::~FakeOpener() {
    ::setenv("PATH", m_setup->oldPath.c_str(), 1);
    std::error_code ignored;
    // Errors are ignored, so a directory already removed does not throw from the destructor.
    std::filesystem::remove_all(m_setup->dir, ignored);
}

} // namespace gui_test

// Keys, wheel and pointer

namespace gui_test {

namespace {

int QtKey(UINT virtualKey, unsigned modifiers) {
    // Both ranges run in order, so for example 'C' gives Key_A + 2, which is Key_C. Keys not
    // listed become Key_unknown.
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        return Qt::Key_A + static_cast<int>(virtualKey - 'A');
    }
    switch (virtualKey) {
    case VK_TAB:
        // Shift+Tab comes as a key of its own.
        return (modifiers & kShift) ? Qt::Key_Backtab : Qt::Key_Tab;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_END:
        return Qt::Key_End;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_UP:
        return Qt::Key_Up;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_F1:
        return Qt::Key_F1;
    default:
        return Qt::Key_unknown;
    }
}

Qt::KeyboardModifiers QtModifiers(unsigned modifiers) {
    Qt::KeyboardModifiers result;
    // Each flag is set or cleared on its own from its bit in modifiers.
    result.setFlag(Qt::ShiftModifier, (modifiers & kShift) != 0);
    result.setFlag(Qt::ControlModifier, (modifiers & kControl) != 0);
    result.setFlag(Qt::AltModifier, (modifiers & kAlt) != 0);
    return result;
}

QPointF ClientPoint(POINT client) {
    // Client coordinates pass through unscaled as widget-local coordinates.
    return QPointF(client.x, client.y);
}

} // namespace

void PressKey(CWnd& window, UINT virtualKey, unsigned modifiers) {
    CWnd* focus = CWnd::GetFocus();
    // The key goes to the widget of the focused window if there is one, otherwise to window. Press
    // and release go to the same target even when the press moves the focus.
    QWidget* target = focus ? focus->Widget() : window.Widget();
    const int key = QtKey(virtualKey, modifiers);
    QKeyEvent press(QEvent::KeyPress, key, QtModifiers(modifiers));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, QtModifiers(modifiers));
    QApplication::sendEvent(target, &release);
    QCoreApplication::processEvents();
}

void TurnWheel(CWnd& window, POINT client, int delta) {
    // Qt hands the wheel to the innermost widget under the pointer.
    QWidget* widget = window.Widget();
    // childAt takes widget-local coordinates; with no child at that point, the window's own widget
    // takes the wheel.
    QWidget* target = widget->childAt(client.x, client.y);
    if (!target) {
        target = widget;
    }
    // For example, a child placed at (10, 20) turns client point (15, 25) into (5, 5).
    const QPointF at = target->mapFrom(widget, ClientPoint(client));
    // delta is the vertical angle delta and the pixel delta is empty; by Qt's convention, 120 is
    // one step of a wheel.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    QCoreApplication::processEvents();
}

void MovePointer(CWnd& window, POINT client) {
    QWidget* widget = window.Widget();
    const QPointF at = ClientPoint(client);
    // Sent to the window's own widget, not to a child under the point, and no pending events are
    // run afterwards.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void ClickPointer(CWnd& window, POINT client) {
    QWidget* widget = window.Widget();
    const QPointF at = ClientPoint(client);
    // The press holds the left button and the release leaves none held, both at the same point.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
}

void PointerLeaves(CWnd& window) {
    // A plain Leave event with no position, sent to the window's own widget.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.Widget(), &leave);
}

void SetPointerPosition(POINT screen) {
    // Moves the real cursor in screen coordinates. On the offscreen platform this can bring
    // spontaneous move events, which a PointerShield drops.
    QCursor::setPos(screen.x, screen.y);
}

} // namespace gui_test
