#include "platform/gui/qt/PointerTracker.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

namespace pointer_tracker {
namespace {

std::optional<QPoint> g_position;
// The global position of the last pointer event any window heard, kept when the pointer leaves.
std::optional<QPoint> g_lastSeen;
// Set by ForgetUntilMoved: the spot not believed until the pointer moves away from it.
std::optional<QPoint> g_forgottenSpot;
bool g_globalQueryDisabled = false;

void Saw(QPoint global) {
    if (g_forgottenSpot && *g_forgottenSpot == global) {
        return;
    }
    g_forgottenSpot.reset();
    g_position = global;
    g_lastSeen = global;
}

class Watcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // A press is the user's own hand, wherever it is.
            g_forgottenSpot.reset();
            Saw(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::MouseMove:
            Saw(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::Enter:
            Saw(static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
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

std::optional<QPoint> Position() {
    if (!CanQueryGlobalPosition()) {
        return g_position;
    }
    const QPoint pos = QCursor::pos();
    if (RepeatsForgottenSpot(pos)) {
        return std::nullopt;
    }
    // The display system knows the pointer elsewhere: what it reports from now on is news.
    g_forgottenSpot.reset();
    return pos;
}

void Forget() {
    g_position.reset();
}

void ForgetUntilMoved() {
    Forget();
    // Only a display system that answers where the pointer is can answer with a stale spot; one
    // that tells only about the pointer over the program's windows (Wayland) tells the truth when
    // it says the pointer entered. And where it answers with another spot, it knows better.
    if (g_lastSeen && CanQueryGlobalPosition() && QCursor::pos() == *g_lastSeen) {
        g_forgottenSpot = g_lastSeen;
    }
}

bool RepeatsForgottenSpot(QPoint global) {
    return g_forgottenSpot && *g_forgottenSpot == global;
}

bool CanQueryGlobalPosition() {
    return !g_globalQueryDisabled && !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void SetGlobalQueryForTesting(bool available) {
    g_globalQueryDisabled = !available;
}

} // namespace pointer_tracker
