// The GUI tests' view of the Qt backend: its event loop, its widgets' pictures, its menu records.
#include "GuiTestSupport.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/FocusMark.h"
#include "platform/gui/qt/WindowData.h"
#include "platform/menu/CMenu.h"
#include "platform/menu/qt/MenuRegistry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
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

// --- Ticks the test hands over ---

namespace {

// A layer timer is a QTimer of the window's, which sends WM_TIMER when its own timer event comes:
// for a held one, that event is dropped. The test's own WM_TIMER is sent and never is an event.
class HeldTimerFilter : public QObject {
public:
    HeldTimerFilter(HWND window, UINT_PTR id) : m_window(window), m_id(id) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Timer) {
            return false;
        }
        const WindowData* data = WindowData::Lookup(m_window);
        if (!data) {
            return false;
        }
        const auto timer = data->timers.find(m_id);
        return timer != data->timers.end() && static_cast<QObject*>(timer->second) == watched;
    }

private:
    HWND m_window;
    UINT_PTR m_id;
};

} // namespace

TimerHold::TimerHold(CWnd& wnd, UINT_PTR id) {
    auto* filter = new HeldTimerFilter(wnd.m_hWnd, id);
    QCoreApplication::instance()->installEventFilter(filter);
    m_handle = filter;
}

TimerHold::~TimerHold() {
    auto* filter = static_cast<HeldTimerFilter*>(m_handle);
    QCoreApplication::instance()->removeEventFilter(filter);
    delete filter;
}

} // namespace gui_test
