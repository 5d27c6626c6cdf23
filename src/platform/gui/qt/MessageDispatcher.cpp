/*
 * Carries the user-interface thread's messages as Qt posted events to one dispatcher object: sends
 * from other threads, posted messages, deferred paints and deferred functions all arrive in
 * customEvent and are handled on the user-interface thread. A send from another thread is queued
 * in m_pending under the mutex, and its caller blocks on a future until Serve runs it,
 * ReleasePendingSends drops it with its window, or its event is destroyed unhandled; the taken
 * flag lets only the first of these fulfil the promise. Running modal loops are kept as a stack,
 * so a quit request can end each of them and let RunModalLoop report it.
 */
#include "platform/gui/qt/MessageDispatcher.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/qt/WindowData.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <algorithm>

namespace {

// Distinct user event types let customEvent tell the four kinds of event apart.
const QEvent::Type kSendEvent = static_cast<QEvent::Type>(QEvent::User + 101);
const QEvent::Type kPostEvent = static_cast<QEvent::Type>(QEvent::User + 102);
const QEvent::Type kPaintEvent = static_cast<QEvent::Type>(QEvent::User + 103);
const QEvent::Type kDeferredEvent = static_cast<QEvent::Type>(QEvent::User + 104);

// Set once by EnsureCreated and never deleted here.
MessageDispatcher* g_instance = nullptr;

// A send from another thread. If Qt drops the event unhandled (the application is going away),
// the destructor still releases the blocked sender.
class SendEvent : public QEvent {
public:
    explicit SendEvent(std::shared_ptr<MessageDispatcher::PendingSend> send)
        : QEvent(kSendEvent), m_send(std::move(send)) {}
    ~SendEvent() override { m_send->Release(0); }
    const std::shared_ptr<MessageDispatcher::PendingSend>& Send() const { return m_send; }

private:
    std::shared_ptr<MessageDispatcher::PendingSend> m_send;
};

class PostEvent : public QEvent {
public:
    explicit PostEvent(const MSG& msg) : QEvent(kPostEvent), m_msg(msg) {}
    MSG m_msg;
};

class PaintEvent : public QEvent {
public:
    explicit PaintEvent(HWND hWnd) : QEvent(kPaintEvent), m_hWnd(hWnd) {}
    HWND m_hWnd;
};

class DeferredEvent : public QEvent {
public:
    explicit DeferredEvent(std::function<void()> fn) : QEvent(kDeferredEvent), m_fn(std::move(fn)) {}
    std::function<void()> m_fn;
};

// Messages in either inclusive range, one starting at WM_KEYDOWN and one at WM_MOUSEMOVE, count as
// input and go through DispatchInputMessage instead of a plain send.
bool IsInputMessage(UINT message) {
    return (message >= WM_KEYDOWN && message <= 0x0109) || (message >= WM_MOUSEMOVE && message <= 0x020E);
}

} // namespace

void MessageDispatcher::PendingSend::Release(LRESULT result) {
    // exchange returns the previous flag, so only the first caller sets the promise; a second
    // set_value on a std::promise would throw.
    if (taken.exchange(true)) {
        return;
    }
    promise.set_value(result);
}

MessageDispatcher* MessageDispatcher::Instance() {
    return g_instance;
}

MessageDispatcher* MessageDispatcher::EnsureCreated() {
    // Only the user-interface thread creates it, so the object lives on that thread and its posted
    // events run there; other threads get null until then.
    if (!g_instance && WindowData::IsUiThread()) {
        g_instance = new MessageDispatcher();
    }
    return g_instance;
}

LRESULT MessageDispatcher::SendFromOtherThread(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto send = std::make_shared<PendingSend>();
    send->hWnd = hWnd;
    send->message = message;
    send->wParam = wParam;
    send->lParam = lParam;
    // The future is taken before the send is queued, because once it is in m_pending the
    // user-interface thread may serve it at any time.
    std::future<LRESULT> result = send->promise.get_future();
    {
        std::lock_guard lock(m_mutex);
        // Checked under the queue's lock: a window destroyed after this point finds the send in
        // the queue and releases it.
        if (!WindowData::Exists(hWnd)) {
            return 0;
        }
        m_pending.push_back(send);
    }
    // The event holds a second reference; if ServePendingSends serves the send first, Serve finds
    // it gone from the queue, and the event's destructor finds it already taken.
    QCoreApplication::postEvent(this, new SendEvent(send));
    // Returns once Release has run, from Serve, ReleasePendingSends or the event's destructor.
    return result.get();
}

bool MessageDispatcher::Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A message for a window that is already gone is refused with false, and no event is posted.
    if (!WindowData::Exists(hWnd)) {
        return false;
    }
    MSG msg;
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    QCoreApplication::postEvent(this, new PostEvent(msg));
    return true;
}

void MessageDispatcher::Serve(const std::shared_ptr<PendingSend>& send) {
    {
        std::lock_guard lock(m_mutex);
        // Removing the entry under the lock makes each send served at most once, whether its own
        // event or ServePendingSends reaches it first.
        auto it = std::find(m_pending.begin(), m_pending.end(), send);
        if (it == m_pending.end()) {
            return; // served already, or released
        }
        m_pending.erase(it);
    }
    // An entry can still be queued after its event was destroyed unhandled and released the sender
    // with 0; then the message is not sent.
    if (send->taken.load()) {
        return;
    }
    LRESULT result = ::SendMessage(send->hWnd, send->message, send->wParam, send->lParam);
    send->Release(result);
}

void MessageDispatcher::ServePendingSends() {
    // Takes the front entry under the lock each time, because Serve runs without the lock and a
    // served message may queue or release other sends.
    for (;;) {
        std::shared_ptr<PendingSend> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty()) {
                return;
            }
            next = m_pending.front();
        }
        Serve(next);
    }
}

void MessageDispatcher::ReleasePendingSends(HWND hWnd) {
    std::vector<std::shared_ptr<PendingSend>> released;
    {
        std::lock_guard lock(m_mutex);
        // stable_partition keeps the other windows' sends in queue order and moves this window's
        // sends to the tail, where they are cut off.
        auto keep = std::stable_partition(m_pending.begin(), m_pending.end(),
                                          [hWnd](const auto& send) { return send->hWnd != hWnd; });
        released.assign(keep, m_pending.end());
        m_pending.erase(keep, m_pending.end());
    }
    for (const auto& send : released) {
        // Released after the lock is dropped; each waiting sender returns 0.
        send->Release(0);
    }
}

void MessageDispatcher::PostPaint(HWND hWnd) {
    QCoreApplication::postEvent(this, new PaintEvent(hWnd));
}

void MessageDispatcher::PostDeferred(std::function<void()> fn) {
    QCoreApplication::postEvent(this, new DeferredEvent(std::move(fn)));
}

void MessageDispatcher::customEvent(QEvent* event) {
    if (event->type() == kSendEvent) {
        Serve(static_cast<SendEvent*>(event)->Send());
        return;
    }
    if (event->type() == kPostEvent) {
        MSG msg = static_cast<PostEvent*>(event)->m_msg;
        if (IsInputMessage(msg.message)) {
            DispatchInputMessage(&msg);
            return;
        }
        ::SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        return;
    }
    if (event->type() == kPaintEvent) {
        if (WindowData* data = WindowData::Lookup(static_cast<PaintEvent*>(event)->m_hWnd)) {
            // A window that no longer exists is skipped by the lookup.
            data->paintPosted = false;
            data->DeliverPaint();
        }
        return;
    }
    if (event->type() == kDeferredEvent) {
        static_cast<DeferredEvent*>(event)->m_fn();
    }
}

bool MessageDispatcher::RunModalLoop(QEventLoop& loop) {
    // A quit requested while no modal loop ran ends this one at once: it returns false without
    // running and clears the request.
    if (m_quitPending && m_loops.empty()) {
        m_quitPending = false;
        return false;
    }
    m_loops.push_back(&loop);
    loop.exec();
    // Nested loops can end in any order, so the loop is searched for rather than popped.
    m_loops.erase(std::find(m_loops.begin(), m_loops.end(), &loop));
    auto quit = std::find(m_quitLoops.begin(), m_quitLoops.end(), &loop);
    if (quit == m_quitLoops.end()) {
        return true;
    }
    // The quit request stays pending until the outermost modal loop has ended, so each enclosing
    // loop that unwinds also reports the quit.
    m_quitLoops.erase(quit);
    if (m_loops.empty()) {
        m_quitPending = false;
    }
    return false;
}

void MessageDispatcher::ExitModalLoop(QEventLoop& loop, bool quit) {
    if (quit) {
        m_quitLoops.push_back(&loop);
    }
    // exit only stops the loop once control returns to it; RunModalLoop does its bookkeeping after
    // exec returns.
    loop.exit(0);
}

void MessageDispatcher::RunApplicationLoop() {
    // A quit requested before the application loop starts skips it and clears the request.
    if (m_quitPending) {
        m_quitPending = false;
        return;
    }
    m_applicationLoop = true;
    QCoreApplication::exec();
    m_applicationLoop = false;
    m_quitPending = false;
}

void MessageDispatcher::RequestQuit(int exitCode) {
    m_quitPending = true;
    m_quitCode = exitCode;
    // With no modal loop running, the application loop is ended directly; otherwise each modal
    // loop is exited and reports the quit as it unwinds.
    if (m_loops.empty() && m_applicationLoop) {
        QCoreApplication::exit(exitCode);
    }
    for (QEventLoop* loop : m_loops) {
        // Loops already marked to quit are not added to m_quitLoops a second time.
        if (std::find(m_quitLoops.begin(), m_quitLoops.end(), loop) == m_quitLoops.end()) {
            ExitModalLoop(*loop, true);
        }
    }
}
