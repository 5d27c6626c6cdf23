#include "platform/gui/qt/PointerTracker.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

namespace pointer_tracker {
namespace {

std::optional<QPoint> g_position;
bool g_globalQueryDisabled = false;

class Watcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            g_position = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            break;
        case QEvent::Enter:
            g_position = static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
            break;
        case QEvent::Leave:
            // Leaving a child lands in its parent, whose own events follow; leaving a top-level
            // window leaves the program.
            if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->isWindow()) {
                g_position.reset();
            }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void Install() {
    static Watcher* watcher = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (watcher != nullptr || app == nullptr) {
        return;
    }
    watcher = new Watcher;
    watcher->setParent(app);
    app->installEventFilter(watcher);
}

std::optional<QPoint> PositionOverOwnWindows() {
    return g_position;
}

void Forget() {
    g_position.reset();
}

bool CanQueryGlobalPosition() {
    return !g_globalQueryDisabled && !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void SetGlobalQueryForTesting(bool available) {
    g_globalQueryDisabled = !available;
}

} // namespace pointer_tracker
