// The GUI tests' view of the Qt backend: its event loop, its widgets' pictures, its menu records.
#include "GuiTestSupport.h"

#include "FakeOpener.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/FocusMark.h"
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
#include <QWheelEvent>
#include <QWidget>
#include <cstdlib>

namespace gui_test {

void SetEnvironment(const char* name, const char* value) {
    ::setenv(name, value, 1);
}

void RunPendingMessages() {
    QCoreApplication::processEvents();
}

void RunMessagesFor(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

Picture GrabWindow(CWnd& wnd) {
    QCoreApplication::processEvents();
    const QImage image = wnd.Widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.pixels.reserve(static_cast<std::size_t>(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            picture.pixels.push_back(
                RGB(static_cast<BYTE>(qRed(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qBlue(rgb))));
        }
    }
    return picture;
}

namespace {

// The tests move the pointer (the hover timer polls its position); on the offscreen desktop moving
// it also produces a move event without the held button, a pointer story no user can make.
class SpontaneousPointerFilter : public QObject {
protected:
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
    QCoreApplication::instance()->installEventFilter(filter);
    m_handle = filter;
}

PointerShield::~PointerShield() {
    auto* filter = static_cast<SpontaneousPointerFilter*>(m_handle);
    QCoreApplication::instance()->removeEventFilter(filter);
    delete filter;
}

void NoteKeyboardNavigation() {
    ::NoteKeyboardNavigation();
}

void NotePointerPress() {
    ::NotePointerPress();
}

UINT MenuItemFlags(const CMenu& menu, UINT item, UINT flags) {
    const menu_registry::ItemRef ref = menu_registry::Locate(menu.m_hMenu, item, flags);
    return ref.menu ? ref.item()->flags : 0xFFFFFFFF;
}

UINT_PTR MenuItemData(const CMenu& menu, UINT item, UINT flags) {
    const menu_registry::ItemRef ref = menu_registry::Locate(menu.m_hMenu, item, flags);
    return ref.menu ? ref.item()->itemData : 0;
}

// Keys, wheel and pointer

namespace {

int QtKey(UINT virtualKey, unsigned modifiers) {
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
    result.setFlag(Qt::ShiftModifier, (modifiers & kShift) != 0);
    result.setFlag(Qt::ControlModifier, (modifiers & kControl) != 0);
    result.setFlag(Qt::AltModifier, (modifiers & kAlt) != 0);
    return result;
}

QPointF ClientPoint(POINT client) {
    return QPointF(client.x, client.y);
}

} // namespace

void PressKey(CWnd& window, UINT virtualKey, unsigned modifiers) {
    CWnd* focus = CWnd::GetFocus();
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
    QWidget* target = widget->childAt(client.x, client.y);
    if (!target) {
        target = widget;
    }
    const QPointF at = target->mapFrom(widget, ClientPoint(client));
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    QCoreApplication::processEvents();
}

void MovePointer(CWnd& window, POINT client) {
    QWidget* widget = window.Widget();
    const QPointF at = ClientPoint(client);
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void ClickPointer(CWnd& window, POINT client) {
    QWidget* widget = window.Widget();
    const QPointF at = ClientPoint(client);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
}

void PointerLeaves(CWnd& window) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.Widget(), &leave);
}

void SetPointerPosition(POINT screen) {
    QCursor::setPos(screen.x, screen.y);
}

// A fake xdg-open first in PATH (the desktop's handler on Linux).
RecordingOpener::RecordingOpener() : m_handle(new FakeOpener) {}

RecordingOpener::~RecordingOpener() {
    delete static_cast<FakeOpener*>(m_handle);
}

std::vector<std::string> RecordingOpener::WaitForCall(std::chrono::milliseconds timeout) const {
    const auto* opener = static_cast<const FakeOpener*>(m_handle);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::string> call = opener->Read();
    while (call.empty() && clock.elapsed() < timeout.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        call = opener->WaitForCall(std::chrono::milliseconds(10));
    }
    // The log ends each call with a line of its own.
    const auto end = std::find(call.begin(), call.end(), "--end--");
    return {call.begin(), end};
}

} // namespace gui_test
